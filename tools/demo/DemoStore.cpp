#include "tools/demo/DemoStore.h"

#include "core/AppError.h"
#include "data/DataStore.h"
#include "exam/ExamSession.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/LandmarkProtocol.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Table.h"
#include "platform/imageview/PhotoRenderer.h"
#include "tools/demo/PosturePhotograph.h"

#include <QDate>
#include <QLocale>

namespace demo {

namespace {

struct Client
{
    QString name, birth, sex, sport, street, district, city, state, postcode, phone, email;
};

int storeClient(Database& db, const Client& c)
{
    const int code = nextClientCode(db);
    Table rows(db, QStringLiteral("Clientes.db"));
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("Codigo")).setValue(code);
    rows.fieldByName(QStringLiteral("Nome")).setValue(c.name);
    rows.fieldByName(QStringLiteral("Empresa")).setValue(c.birth);
    rows.fieldByName(QStringLiteral("Sexo")).setValue(c.sex);
    rows.fieldByName(QStringLiteral("Pratica_Fisica")).setValue(c.sport);
    rows.fieldByName(QStringLiteral("Endereco")).setValue(c.street);
    rows.fieldByName(QStringLiteral("Bairro")).setValue(c.district);
    rows.fieldByName(QStringLiteral("Cidade")).setValue(c.city);
    rows.fieldByName(QStringLiteral("UF")).setValue(c.state);
    rows.fieldByName(QStringLiteral("CEP")).setValue(c.postcode);
    rows.post();
    Table contacts(db, QStringLiteral("Contatos.db"));
    contacts.open();
    // The store's own first contact types: 1 "Telefone", 3 "E-mail".
    for (const auto& [type, contact] : {std::pair{1, c.phone}, std::pair{3, c.email}}) {
        contacts.append();
        contacts.fieldByName(QStringLiteral("CodCliente")).setValue(code);
        contacts.fieldByName(QStringLiteral("CodTipo")).setValue(type);
        contacts.fieldByName(QStringLiteral("Contato")).setValue(contact);
        contacts.post();
    }
    return code;
}

VectorObject measuringObject(ObjectKind kind, QPointF from, QPointF to, const QColor& colour)
{
    VectorObject o;
    o.kind = kind;
    o.points = {from, to, QPointF()};
    o.rulerUnit = ieuCENTIMETERS;
    o.style.lineColor = colour;
    o.style.lineWidth = 2;
    return o;
}

// What the evaluator draws on the ventral photograph: the shoulder and pelvis lines and a ruler from
// the right acromion down to the floor.
ObjectBlock ventralDrawing(const exam::PostureInput& truth)
{
    const QPointF acromion = truth.points.value(QStringLiteral("AcromioDireito"));
    ObjectBlock block;
    block.objects << measuringObject(ObjectKind::Line, acromion,
                                     truth.points.value(QStringLiteral("AcromioEsquerdo")), Qt::red)
                  << measuringObject(ObjectKind::Line, truth.points.value(QStringLiteral("EIASDireita")),
                                     truth.points.value(QStringLiteral("EIASEsquerda")), Qt::red)
                  << measuringObject(ObjectKind::Ruler, acromion,
                                     QPointF(acromion.x(), truth.references.floor->y1()), Qt::blue);
    return block;
}

// One exam: its six photographs and, when `measured`, the markers' points with every box they give,
// each view evaluated with its evaluation photograph, and the evaluator's stamp.
int makeExam(exam::ExamSession& session, int client, const QDate& day, const Posture& posture, bool measured,
             const QString& evaluator)
{
    const int number = session.createExam(client, day).number;
    for (const exam::View& view : exam::views()) {
        const PosturePhotograph picture = renderPosturePhotograph(view.name, posture);
        Photo photo;
        photo.image = picture.image;
        // The resolution gives the photograph its scale: a pixel is what it is on the wall's plane.
        photo.dpiX = photo.dpiY = picture.truth.references.pxPerCm * 2.54;
        photo.jpegQuality = 90;
        const ObjectBlock drawing = measured && view.name == QLatin1String("Face Ventral")
                                        ? ventralDrawing(picture.truth)
                                        : ObjectBlock{};
        session.importPhoto(number, view.name, photo, drawing);
        if (!measured) continue;

        // The markers' points, kept with the photograph, measure every box of the view.
        session.storePosture(number, view.name, picture.truth);
        session.evaluate(number, view.name, QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The evaluation photograph: the photograph and what is drawn on it, as the panel captures it.
        const QSize shown(300, 400);
        const double zoom = 100.0 * std::min(double(shown.width()) / photo.image.width(),
                                             double(shown.height()) / photo.image.height());
        session.storeEvaluationPhoto(number, view.name,
                                     renderPhotoBlob(encodePhotoBlob(photo, drawing), zoom, shown));
    }
    if (measured) session.stamp(number, evaluator);
    return number;
}

} // namespace

DemoContents fillDemoStore(Database& db, const QString& evaluator)
{
    DemoContents made;
    db.transaction([&] {
        const auto clients = db.select(QStringLiteral("SELECT COUNT(*) FROM \"Clientes.db\""));
        if (clients->next() && clients->value(0).toInt() > 0)
            throw AppError(
                QStringLiteral("O banco de dados já tem clientes: os dados de demonstração só entram "
                               "num banco novo."));
        made.client = storeClient(db, {kClient, "11/03/1990", "Feminino", "Nadador", "RUA DAS ACÁCIAS, 120",
                                       "JARDIM AMÉRICA", "CAMPINAS", "SP", "13070-000", "(19) 3232-4545",
                                       "maria@exemplo.com.br"});
        made.otherClient = storeClient(db, {kOtherClient, "02/07/1978", "Masculino", "Corredor",
                                            "AVENIDA BRASIL, 455", "CENTRO", "RIBEIRÃO PRETO", "SP",
                                            "14010-000", "(16) 3610-2020", "joao@exemplo.com.br"});

        exam::ExamSession session(db);
        const Posture before{.rightShoulderDrop = 1.5,
                             .rightPelvisDrop = 0.8,
                             .headShift = 1.2,
                             .headForward = 2.5,
                             .kyphosis = 2,
                             .lordosis = 1.5,
                             .rightScapulaDrop = 1.2,
                             .rightWaistDeeper = 1.5,
                             .rightHump = 1.8};
        // Six months of treatment later: the same person, nearer the upright posture.
        const Posture after{.rightShoulderDrop = 0.6,
                            .rightPelvisDrop = 0.4,
                            .headShift = 0.5,
                            .headForward = 1,
                            .kyphosis = 0.8,
                            .lordosis = 0.5,
                            .rightScapulaDrop = 0.5,
                            .rightWaistDeeper = 0.6,
                            .rightHump = 0.7};
        made.exams << makeExam(session, made.client, QDate(2025, 9, 15), before, true, evaluator)
                   << makeExam(session, made.client, QDate(2026, 3, 16), after, true, evaluator);
        made.otherExam =
            makeExam(session, made.otherClient, QDate(2026, 11, 30), Posture{}, false, evaluator);
    });
    return made;
}

} // namespace demo
