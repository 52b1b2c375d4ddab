// The about box (TFrmSobre).
#pragma once

#include <QDialog>

class InstallationSettings;
class PictureBox;
class QLabel;
class QPushButton;

// The about box: the program's name and version and the vendor's addresses from the installation.
class TFrmSobre : public QDialog
{
public:
    explicit TFrmSobre(const InstallationSettings& settings, QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr;
    PictureBox* RxGIFAnimator1 = nullptr;
    QLabel* Label3 = nullptr; // web site
    QLabel* Label7 = nullptr; // e-mail
    QLabel* Label8 = nullptr; // telephone

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void BitBtn1Click();

    bool m_labelsFitted = false;
};
