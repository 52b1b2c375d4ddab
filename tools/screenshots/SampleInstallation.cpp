#include "tools/screenshots/SampleInstallation.h"

#include "core/AppError.h"
#include "data/DataStore.h"
#include "editor/ImageEditor.h"
#include "exam/ExamSession.h"
#include "platform/controls/DBGrid.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Table.h"
#include "platform/imageview/VectorDocument.h"
#include "platform/report/ReportFile.h"
#include "registers/ConsPacientes.h"
#include "tools/demo/DemoStore.h"
#include "tools/demo/PosturePhotograph.h"
#include "workspace/ExamRecords.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <utility>

const QString SampleInstallation::kAccessCode = QStringLiteral("Demo2024ab");
const QString SampleInstallation::kClient = demo::kClient;
const QString SampleInstallation::kOtherClient = demo::kOtherClient;

namespace {

} // namespace

int rowShowing(QAbstractItemView* grid, const QString& text)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == text) return r;
    return -1;
}

void clickRow(QAbstractItemView* grid, int row)
{
    const QModelIndex at = grid->model()->index(row, 0);
    grid->setCurrentIndex(at);
    Q_EMIT grid->clicked(at);
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void scriptClientPick(ScriptedInteraction& user, const QString& name)
{
    user.onModal([name](QDialog& d) {
        auto& picker = dynamic_cast<TFrmConsPacientes&>(d);
        picker.show();
        settle();
        const int row = rowShowing(picker.DBGrid1, name);
        if (row < 0) {
            picker.reject();
        } else {
            picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(row, 0));
            Q_EMIT picker.DBGrid1->dblClick();
        }
        picker.hide();
        return picker.result();
    });
}

SampleInstallation::SampleInstallation()
{
    if (!m_dir.isValid()) throw AppError(QStringLiteral("No temporary folder: %1").arg(m_dir.errorString()));
    AliasConfig store;
    store.directory = m_dir.filePath(QStringLiteral("data"));
    createDataStore(store, QStringLiteral("CLÍNICA DEMONSTRAÇÃO"));

    const QString config = m_dir.filePath(QStringLiteral("aprumeta.ini"));
    {
        InstallationSettings s(config);
        s.setAlias(store);
        s.setAccessCode(kAccessCode);
        s.setValue(QStringLiteral("WebSite"), QStringLiteral("www.aprumeta.com.br"));
        s.setValue(QStringLiteral("Email"), QStringLiteral("contato@exemplo.com.br"));
        s.setValue(QStringLiteral("Telephone"), QStringLiteral("(19) 3232-4545"));
        s.sync();
    }
    // The windows that read the installation's settings themselves find this one.
    m_previousConfig = qgetenv("APRUMETA_CONFIG");
    qputenv("APRUMETA_CONFIG", config.toLocal8Bit());
    m_settings = std::make_unique<InstallationSettings>(config);
    m_db = openDataStore(store);

    const demo::DemoContents made = demo::fillDemoStore(*m_db, evaluatorName(*m_db));
    m_exam = QString::number(made.exams.last());
    m_photograph = demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}).image;
    if (!m_photograph.save(photographPath(), "JPEG", 92))
        throw AppError(QStringLiteral("Could not write %1").arg(photographPath()));
    reportfile::save(reportPath(),
                     prepareExamReport(ExamReport::QuickRepVentral,
                                       readExamReportData(*m_db, m_exam, m_settings->webSite())));
}

SampleInstallation::~SampleInstallation()
{
    m_db.reset();
    if (m_previousConfig.isNull())
        qunsetenv("APRUMETA_CONFIG");
    else
        qputenv("APRUMETA_CONFIG", m_previousConfig);
}

QString SampleInstallation::photographPath() const
{
    return m_dir.filePath(QStringLiteral("ventral.jpg"));
}

QString SampleInstallation::reportPath() const
{
    return m_dir.filePath(QStringLiteral("ventral.qrp"));
}
