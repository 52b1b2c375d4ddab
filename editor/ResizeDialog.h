#pragma once

#include "platform/imaging/Resample.h"

#include <QDialog>
#include <QSize>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace proportions {
struct Fields;
}

// The resampling dialog: new width and height, a percentage, "Proporcional" and the filter. The
// caller gives it the photo's size and its caption before each showing. "Proporcional" keeps its
// state between showings; the filter and the percentage start afresh at each.
class TfResize : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 620;

    explicit TfResize(QWidget* parent = nullptr);
    ~TfResize() override;

    void setPhotoSize(int W, int H);

    // What OK reads: the fields as whole numbers (0 when not a number) and the filter.
    int newWidth() const;
    int newHeight() const;
    imaging::ResampleFilter filter() const;

    // Handlers.
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void RxSpinEdit1Change();

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label4;
    QSpinBox* RxSpinEdit1;
    QLineEdit* Edit3;
    QCheckBox* CheckBox1;
    QLabel* Label3;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Writes what the proportions give; the guard keeps the handlers from answering the writes.
    void write(const proportions::Fields& fields);

    int m_W = 0;
    int m_H = 0;
    bool m_guard = false;
};

// The program's one resampling dialog: the one made at start-up, or, where none was (the editor's
// own harness, tests), one made now as a child of `fallbackParent`.
TfResize& resizeDialog(QWidget* fallbackParent);

struct ResampleChoice
{
    QSize size;
    imaging::ResampleFilter filter = imaging::ResampleFilter::None;
};

// Shows the resampling dialog for a picture of `current` size, captioned "Redimencionar Imagem".
// The size and filter when it closes with OK and both width and height are positive; nothing
// otherwise.
std::optional<ResampleChoice> askResample(QSize current, QWidget* fallbackParent);

// The picture resampled to the choice on all cores, with a progress window while it runs. A size
// beyond what the program accepts, or one that cannot be allocated, is told to the user and gives a
// null image; so does an empty picture, silently.
QImage resampleTo(const QImage& picture, const ResampleChoice& choice, QWidget* parent);
