// The base of the query windows (TFrmConsulta): search, exit and the pick.
#pragma once

#include <QDialog>

class DataSet;
class DBGrid;
class QLineEdit;
class QPushButton;

// The base query window: "&Consultar" and "&Sair" at the top right. A pick stores the row's code in
// CodigoEscolhido, announces it and closes the window; any other way of closing picks nothing.
class TFrmConsulta : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConsulta(QWidget* parent = nullptr);

    QPushButton* BtConsultar;
    QPushButton* BtSair;

Q_SIGNALS:
    // A pick was made (code 0 when the list was empty).
    void picked(int code);

protected:
    virtual void BtConsultarClick() {}
    // A double-click on the free area of the window.
    virtual void FormDblClick() {}
    // Stores the code, announces the pick and closes.
    void pick(int code);
    // Picks the code of the current row of `rows` (0 when there is none).
    void pickCurrent(const DataSet& rows);

    // The search box and the list work as one: the arrow and page keys in the box move the list's
    // highlighted row, and Enter in the list picks it. Enter in the box is the window's own
    // (searchBoxEnter()).
    void linkSearchBox(QLineEdit* box, DBGrid* grid, DataSet* rows);
    virtual void searchBoxEnter() {}
    // Picks the highlighted row when the list has one; false when it is empty.
    bool pickHighlighted();

    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box = nullptr;
    DBGrid* m_grid = nullptr;
    DataSet* m_rows = nullptr;
};
