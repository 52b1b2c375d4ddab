#pragma once

#include <QDialog>

// The backup window. Creating it puts the Portuguese error translation in force for the whole
// program; its backup content is not built yet.
class TFrmPrincipal : public QDialog
{
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
};
