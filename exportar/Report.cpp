// The export tool's empty report (TRep) that holds the loaded pages.
#include "exportar/Report.h"

#include "platform/report/PagePrinter.h"

TRep::TRep(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("Rep"));
}

void TRep::Prepare()
{
    if (!m_printer) m_printer = new PagePrinter(this);
}

void TRep::Preview()
{
    if (QuickRepPreview) QuickRepPreview();
}
