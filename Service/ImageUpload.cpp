/*
 * Splits an upload into two steps: the outer function does the decoding and encoding without
 * touching `ctx`, and the one it returns stores the picture and builds the answer.
 */
#include "ImageUpload.h"

#include "Envelope.h"
#include "ImageStore.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"

#include <QJsonObject>

ServiceReply ImageUpload::accept(ServiceContext &ctx, qint64 uid, const ServiceRequest &request, const QString &kind)
{
    // Bytes and base address are taken out of `request` now, since the work runs after this call
    // has returned. `ctx` is held by reference and must outlive both steps.
    return ServiceReply::later([&ctx, kind, uid, upload = request.fileData(), base = request.baseUrl()] {
        const ImageStore::Encoded encoded = ImageStore::encode(upload, false);
        return ServiceReply::Finish([&ctx, kind, uid, encoded, base] {
            // Only a failed encoding is the server's error; the other problems are blamed on the
            // input.
            if (encoded.problem != ImageStore::Problem::None)
                return Envelope::fail(
                    encoded.problem == ImageStore::Problem::StoreFailed ? Envelope::ServerError : Envelope::BadInput,
                    ImageStore::infoFor(encoded.problem));
            const QString name = ctx.images.store(encoded.jpeg, uid, kind);
            if (name.isEmpty())
                return Envelope::fail(Envelope::ServerError, ImageStore::infoFor(ImageStore::Problem::StoreFailed));
            return Envelope::ok(QJsonObject { { QStringLiteral("image"), ImageStore::urlFor(base, name) } },
                QStringLiteral("上传成功"));
        });
    });
}
