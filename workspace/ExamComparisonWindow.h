#pragma once

#include "workspace/ComparisonReport.h"

#include <QDialog>

class Database;
class ImageView;
class VectorDocument;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;

// "Comparar Exames": two exams of the client, by default the two newest, the older on the left. One
// view at a time, chosen by its tab: both photographs with their objects at one scale, and the
// table of the view's values with the difference coloured by its change. The comparison report is
// previewed (where it can be printed and saved) or printed straight away.
class ExamComparisonWindow : public QDialog
{
    Q_OBJECT
public:
    // `client` carries the title band of the report (name, sex, age, evaluator, web address);
    // `exams` are the client's exams, newest first, at least one.
    ExamComparisonWindow(Database& db, ExamReportData client, const QList<ExamChoice>& exams,
                         QWidget* parent = nullptr);

    QComboBox* BeforeExam;
    QComboBox* AfterExam;
    QTabBar* Views;
    ImageView* BeforePhoto;
    ImageView* AfterPhoto;
    QLabel* BeforeDate;
    QLabel* AfterDate;
    QTableWidget* Values;
    QPushButton* BtnVisualizar;
    QPushButton* BtnImprimir;
    QPushButton* BtnFechar;

    // What the window compares now, and the report it prints.
    const QList<ComparedView>& compared() const { return m_compared; }
    ComparisonReportData reportData() const;

    void BtnVisualizarClick();
    void BtnImprimirClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void examsChosen();
    void viewChosen();
    void fitPhotos();
    void fillTable();

    Database& m_db;
    ExamReportData m_client;
    ComparedExam m_before;
    ComparedExam m_after;
    QList<ComparedView> m_compared;
};

// The extent of a photo for sameScaleZooms(): its size and the centimetres one pixel stands for.
PhotoExtent photoExtent(const VectorDocument& document);
PhotoExtent photoExtent(const QByteArray& blob);
