// The evaluation panel (PanelAvaliacao): landmark values, evaluation photographs and reports of each view.
#pragma once

#include "exam/ExamAngles.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DBEdit;
class DBImage;
class DBMemo;
class EvaluationPhotoView;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TAvaliadorArticular;

// The evaluation panel: covers the whole workspace while shown. It shows the client and the
// evaluator, the evaluation photograph of one view with its ruler, the six evaluation photographs of
// the exam, and one tab per view with its landmark boxes, its observation memo and its "Avaliar",
// which runs the view's rule. Every box is bound to the exam's values record (the workspace's
// Query3), except the client boxes.
class PanelAvaliacao : public QWidget
{
    Q_OBJECT
public:
    explicit PanelAvaliacao(TAvaliadorArticular& workspace);

    // The evaluation number of the exam last opened from its photograph (empty before).
    const QString& evaluationNumber() const { return m_evaluationNumber; }

    // Handlers.
    // "Avaliar" of the workspace: the current photograph's view, a new capture, the evaluator and
    // the evaluation number.
    void openFromPhoto();
    // A thumbnail, here or in the workspace: that view, without capture.
    void openOnView(const QString& view);
    // "Retornar": hides the panel; nothing is saved or cancelled.
    void BitBtn1Click();
    // A tab's "Avaliar"; `view` in the order of viewNames().
    void evaluate(int view);

    // A landmark box by its column.
    DBEdit* box(const QString& column);

    // Each view's angles from the points given, in the "Ângulos" part of its tab.
    void showAngles(const exam::ExamPostures& postures);
    // Marks the boxes whose values are what the points given measure ("Pontos", naming the points in
    // its tool tip); a box typed over loses its marker.
    void showPointMarkers(const exam::ExamPostures& postures);

    DBEdit* DBEditNome;
    DBEdit* DBEditSexo;
    DBEdit* DBEditIdade;
    DBEdit* DBEditAvaliador;
    QPushButton* BitBtn1;
    EvaluationPhotoView* ImageEnDBView1;
    QTabWidget* PageControl1;
    // Each in the order of viewNames(). Under WidgetsOnFirstShow, what the pages hold (memos to
    // angleProblems, the boxes) is made when the panel is first shown or a box is first asked for.
    QList<DBImage*> thumbnails;
    QList<QWidget*> pages;
    QList<QPushButton*> ruleButtons;
    QList<DBMemo*> memos;
    // The report text each view's rule wrote, read-only.
    QList<DBMemo*> reportTexts;
    DBMemo* DBMemo1 = nullptr; // the right profile's observations, with its limits
    // The classification of the two profile views, shown after their rule and never stored.
    QList<QGroupBox*> classificationBoxes;
    QList<QLabel*> classifications;
    // The "Ângulos" part of each tab, read-only: each postural angle of the view and its value, and
    // what is wrong with the points.
    QList<QTableWidget*> angleTables;
    QList<QLabel*> angleProblems;

public Q_SLOTS:
    // The exam's points or values changed: the angles and the boxes' markers are read again from the
    // stored points.
    void refreshFromPoints();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildPages();
    void buildPage(int view);
    void fitTabsToPages();
    QWidget* buildReportArea(int view, QWidget* page);
    QWidget* buildAnglesArea(int view, QWidget* page);
    DBEdit* addBox(const QString& column, QWidget* parent);
    void showView(int view);
    bool refuseWithoutExam();
    void cover();
    void clearClassifications();

    TAvaliadorArticular& m_workspace;
    QString m_evaluationNumber;
    QList<DBEdit*> m_boxes;
    bool m_pagesBuilt = false;
    // The workspace's own controls, out of reach while the panel covers them.
    QList<QPointer<QWidget>> m_disabled;
};
