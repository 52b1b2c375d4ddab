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
#include "workspace/ExamRecords.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <utility>

const QString SampleInstallation::kAccessCode = QStringLiteral("Demo2024ab");
const QString SampleInstallation::kClient = QStringLiteral("MARIA APARECIDA DOS SANTOS");
const QString SampleInstallation::kOtherClient = QStringLiteral("JOÃO PEDRO OLIVEIRA");

namespace {

// A person standing in front of a posture grid, seen from the front: enough shape and colour for the
// editor, the thumbnails and the printouts to show something recognisable.
QImage drawPhotograph()
{
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(232, 236, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 160, 175), 1));
    for (int x = 0; x <= image.width(); x += 50)
        p.drawLine(x, 0, x, 1080);
    for (int y = 0; y <= 1080; y += 50)
        p.drawLine(0, y, image.width(), y);
    p.fillRect(0, 1080, image.width(), 120, QColor(170, 140, 110));

    const QColor skin(224, 176, 146);
    const QColor shorts(40, 70, 140);
    p.setPen(QPen(skin.darker(130), 3));
    p.setBrush(skin);
    p.drawEllipse(QPointF(455, 170), 62, 78); // head
    p.drawRect(QRectF(430, 240, 50, 50));     // neck
    QPainterPath trunk;
    trunk.moveTo(330, 300);
    trunk.lineTo(585, 290);
    trunk.lineTo(560, 640);
    trunk.lineTo(350, 640);
    trunk.closeSubpath();
    p.drawPath(trunk);
    p.drawRoundedRect(QRectF(270, 300, 60, 330), 28, 28); // arms
    p.drawRoundedRect(QRectF(585, 290, 60, 330), 28, 28);
    p.drawRoundedRect(QRectF(365, 700, 80, 370), 35, 35); // legs
    p.drawRoundedRect(QRectF(470, 700, 80, 370), 35, 35);
    p.setBrush(shorts);
    p.setPen(QPen(shorts.darker(140), 3));
    p.drawRect(QRectF(350, 600, 210, 130));
    // Landmarks marked on the skin, as the evaluator does before the photograph.
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    for (const QPointF at : {QPointF(340, 310), QPointF(575, 302), QPointF(360, 625), QPointF(552, 625),
                             QPointF(405, 870), QPointF(510, 870), QPointF(405, 1055), QPointF(510, 1055)})
        p.drawEllipse(at, 9, 9);
    return image;
}

VectorObject measurement(ObjectKind kind, std::array<QPointF, 3> points, QColor color)
{
    VectorObject o;
    o.kind = kind;
    o.points = points;
    o.style.lineColor = color;
    o.style.lineWidth = 3;
    return o;
}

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

    m_photograph = drawPhotograph();
    if (!m_photograph.save(photographPath(), "JPEG", 92))
        throw AppError(QStringLiteral("Could not write %1").arg(photographPath()));
    storeClients();
    makeExam();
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

void SampleInstallation::storeClients()
{
    struct Client
    {
        QString name, birth, sex, sport, street, district, city, state, postcode, phone, email;
        int age;
    };
    const Client clients[] = {
        {kClient, "11/03/1990", "Feminino", "Nadador", "RUA DAS ACÁCIAS, 120", "JARDIM AMÉRICA", "CAMPINAS",
         "SP", "13070-000", "(19) 3232-4545", "maria@exemplo.com.br", 34},
        {kOtherClient, "02/07/1978", "Masculino", "Corredor", "AVENIDA BRASIL, 455", "CENTRO",
         "RIBEIRÃO PRETO", "SP", "14010-000", "(16) 3610-2020", "joao@exemplo.com.br", 46},
    };
    Table rows(*m_db, QStringLiteral("Clientes.db"));
    Table contacts(*m_db, QStringLiteral("Contatos.db"));
    rows.open();
    contacts.open();
    int code = 0;
    for (const Client& c : clients) {
        rows.append();
        rows.fieldByName(QStringLiteral("Codigo")).setValue(++code);
        rows.fieldByName(QStringLiteral("Nome")).setValue(c.name);
        rows.fieldByName(QStringLiteral("Empresa")).setValue(c.birth);
        rows.fieldByName(QStringLiteral("Idade")).setValue(c.age);
        rows.fieldByName(QStringLiteral("Sexo")).setValue(c.sex);
        rows.fieldByName(QStringLiteral("Pratica_Fisica")).setValue(c.sport);
        rows.fieldByName(QStringLiteral("Endereco")).setValue(c.street);
        rows.fieldByName(QStringLiteral("Bairro")).setValue(c.district);
        rows.fieldByName(QStringLiteral("Cidade")).setValue(c.city);
        rows.fieldByName(QStringLiteral("UF")).setValue(c.state);
        rows.fieldByName(QStringLiteral("CEP")).setValue(c.postcode);
        rows.post();
        // The store's own first types: 1 "Telefone", 3 "E-mail".
        for (const auto& [type, contact] : {std::pair{1, c.phone}, std::pair{3, c.email}}) {
            contacts.append();
            contacts.fieldByName(QStringLiteral("CodCliente")).setValue(code);
            contacts.fieldByName(QStringLiteral("CodTipo")).setValue(type);
            contacts.fieldByName(QStringLiteral("Contato")).setValue(contact);
            contacts.post();
        }
    }
}

// The exam is made through the exam session, as "Novo Exame" and "Importar" make one; a few
// measurements are then drawn on its ventral photograph in the workspace and registered.
void SampleInstallation::makeExam()
{
    exam::ExamSession session(*m_db);
    const int number = session.createExam(1).number;
    session.importPhoto(number, QStringLiteral("Face Ventral"), photographPath());
    m_exam = QString::number(number);

    TAvaliadorArticular workspace(*m_db);
    scriptClientPick(m_user, kClient);
    workspace.show();
    settle();
    if (workspace.currentExam() != m_exam) throw AppError(QStringLiteral("The sample exam is not the newest"));
    const int ventral = rowShowing(workspace.DBGrid2, QStringLiteral("Face Ventral"));
    if (ventral < 0) throw AppError(QStringLiteral("The exam has no ventral photograph"));
    clickRow(workspace.DBGrid2, ventral);
    workspace.BitBtn10->click();
    VectorDocument* drawing = workspace.editor->document();
    drawing->addObject(measurement(ObjectKind::Line, {QPointF(340, 310), QPointF(575, 302)}, Qt::red));
    drawing->addObject(measurement(ObjectKind::Line, {QPointF(360, 625), QPointF(552, 625)}, Qt::red));
    drawing->addObject(measurement(ObjectKind::Ruler, {QPointF(455, 92), QPointF(455, 1080)}, Qt::blue));
    drawing->addObject(measurement(
        ObjectKind::Angle, {QPointF(510, 870), QPointF(405, 1055), QPointF(405, 870)}, Qt::darkGreen));
    workspace.BtnRegistrar->click();
    workspace.close();
    settle();
    if (!m_user.messages().isEmpty())
        throw AppError(
            QStringLiteral("The sample exam was not made: %1").arg(m_user.messages().join(QLatin1Char(' '))));
}
