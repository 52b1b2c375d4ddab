#include "workspace/ExamRecords.h"

#include "core/AppError.h"
#include "exam/StoreReads.h"
#include "platform/dataset/Query.h"
#include "platform/imageview/PhotoBlob.h"
#include "platform/imaging/ImageBytes.h"

using storereads::openQuery;

namespace {

QString text(const Query& q, const QString& field)
{
    return q.isEmpty() ? QString() : q.fieldByName(field).asString();
}

} // namespace

QByteArray printablePicture(const QByteArray& blob)
{
    if (blob.isEmpty()) return {};
    const QImage image = decodePhotoBlob(blob).photo.image;
    if (image.isNull()) return {};
    return imaging::encodeImage(image, "PNG");
}

ExamReportData readExamReportData(Database& db, const QString& exam, const QString& webAddress)
{
    const auto control =
        openQuery(db, {QStringLiteral("Select * From ControleAvaliacao where Controle = :exam")},
                  {{QStringLiteral("exam"), exam}});
    if (control->isEmpty()) throw AppError(QStringLiteral("O exame %1 não existe.").arg(exam));
    const QString client = text(*control, QStringLiteral("CodCliente"));

    ExamReportData d;
    d.webAddress = webAddress;
    const auto clients = openQuery(db, {QStringLiteral("Select * From Clientes where Codigo = :client")},
                                   {{QStringLiteral("client"), client}});
    d.name = text(*clients, QStringLiteral("Nome"));
    d.sex = text(*clients, QStringLiteral("Sexo"));
    d.age = text(*clients, QStringLiteral("Idade"));
    // The photograph records carry the exam date, the same on all six.
    const auto photos =
        openQuery(db,
                  {QStringLiteral("Select  * From Images"), QStringLiteral("where Codigo like :var1"),
                   QStringLiteral("and Controle Like :var3")},
                  {{QStringLiteral("var1"), client}, {QStringLiteral("var3"), exam}});
    d.date = text(*photos, QStringLiteral("Data"));

    const auto values =
        openQuery(db,
                  {QStringLiteral("Select  * From FaceVentral"),
                   QStringLiteral("where CodCliente like :var1"), QStringLiteral("and Controle Like :var2")},
                  {{QStringLiteral("var1"), client}, {QStringLiteral("var2"), exam}});
    if (values->isEmpty()) return d;
    for (const auto& field : values->fields()) {
        if (field->isLookup()) continue;
        if (field->type() == FieldType::Blob) {
            const QByteArray picture = printablePicture(field->asBytes());
            if (!picture.isEmpty()) d.photos.insert(field->name(), picture);
        } else {
            d.values.insert(field->name(), field->asString());
        }
    }
    d.evaluator = d.values.value(QStringLiteral("Avaliador"));
    return d;
}
