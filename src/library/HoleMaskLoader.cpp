#include "library/HoleMaskLoader.h"
#include "files/RegularFile.h"
#include "imaging/ReducedDecode.h"

#include "library/TemplateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <future>
#include <vector>

namespace pj {

MaskContainerStatus LoadHoleMasks(CompositionState& state, bool oneBytePerPixel, MaskLoadReport* report)
{
    MaskLoadReport localReport;
    MaskLoadReport& r = report ? *report : localReport;
    r = MaskLoadReport();
    // An empty base would name ".pjt" in whatever folder the process happens
    // to run in.
    if (state.CurrentMaskBase.isEmpty())
        return MaskContainerStatus::ContainerMissing;

    const QString container = MaskContainerPath(state.CurrentMaskBase);
    const QFileInfo info(container);
    if (!info.exists() || !info.isFile())
        return MaskContainerStatus::ContainerMissing;
    QFile file;
    if (!OpenRegularFile(file, container))
        return MaskContainerStatus::ContainerUnreadable;

    // The records are read straight from the container: nothing is written
    // beside the template, whose folder may be read-only or hold a file of
    // the temporary's name.
    const MaskContainerLayout layout = ReadMaskContainerLayout(file);
    if (layout.status != MaskContainerStatus::Ok && layout.status != MaskContainerStatus::ContainerDamaged)
        return layout.status;
    // The records are read in turn and decoded side by side: inflating three
    // camera-sized masks is most of a template's loading.
    std::vector<std::future<Bitmap>> decoded;
    for (size_t k = 0; k < layout.records.size() && k < size_t(kHoleCount); ++k) {
        const MaskRecord& record = layout.records[k];
        const Bitmap& current = state.HoleMask[int(k) + 1];
        const QSize size = current.isNull() ? state.TemplatePicture.size() : current.size();
        MaskRecordHeader header;
        const MaskRecordCheck check = CheckMaskRecord(file, record, size, &header);
        // A mask larger than the template is drawn from the corner and
        // clipped: only the corner is decoded.
        const bool larger = check == MaskRecordCheck::LargerThanTemplate;
        const bool readable = check == MaskRecordCheck::Ok || larger;
        if (check != MaskRecordCheck::Empty)
            ++r.records;
        if (!readable && check != MaskRecordCheck::Empty && r.problem.isEmpty())
            r.problem = maskRecordProblemText(check, int(k) + 1, header, size);
        QByteArray png;
        if (check == MaskRecordCheck::Ok && file.seek(record.offset))
            png = file.read(record.length);
        if (png.size() != record.length)
            png.clear();
        // An opaque mask of the template's size goes straight into the
        // masks' 24-bit layout: decoded as 32 bits and converted, each
        // camera-sized mask would briefly take 168 MB instead of 72.
        decoded.push_back(std::async(std::launch::async, [png = std::move(png), size, oneBytePerPixel, larger,
                                                          container, record] {
            if (larger) {
                // Straight from the container, a row at a time: the record
                // is never held whole.
                QFile own;
                Bitmap corner;
                if (OpenRegularFile(own, container) && own.seek(record.offset))
                    corner = Bitmap(imaging::DecodePngTopLeft(own, record.length, size));
                if (corner.isNull())
                    corner.setStatus(imaging::Status::DecodeFailed);
                return corner;
            }
            if (png.isEmpty())
                return Bitmap();
            QImage direct = oneBytePerPixel ? imaging::DecodeOpaquePngGrey8(png, size)
                                            : imaging::DecodeOpaquePngBgr24(png, size);
            return direct.isNull() ? Bitmap::decodeBytes(png, "png") : Bitmap(std::move(direct));
        }));
    }
    for (size_t k = 0; k < decoded.size(); ++k) {
        // A record that does not decode as PNG leaves its hole as it was.
        const Bitmap picture = decoded[k].get();
        if (picture.isNull()) {
            if (layout.records[k].length > 0 && r.problem.isEmpty() && r.records > r.loaded)
                r.problem = QStringLiteral("mask %1 could not be decoded (%2)")
                                .arg(k + 1)
                                .arg(imaging::statusText(picture.status()).toLower());
            continue;
        }
        ++r.loaded;
        Bitmap& mask = state.HoleMask[k + 1];
        // An opaque mask of the template's size replaces the white one
        // outright: drawing it over white gives the same pixels, the long way.
        const QSize size = mask.isNull() ? state.TemplatePicture.size() : mask.size();
        if (picture.image().format() == QImage::Format_Grayscale8 && oneBytePerPixel && picture.size() == size) {
            mask = picture;
            continue;
        }
        if (!picture.image().hasAlphaChannel() && picture.size() == size) {
            mask = Bitmap(picture.image().convertToFormat(QImage::Format_BGR888));
            continue;
        }
        if (mask.isNull())
            mask = Bitmap::createRgb24(size.width(), size.height());
        imaging::Graphics graphics(mask);
        graphics.drawImage(picture, 0, 0);
    }
    return layout.status;
}

}  // namespace pj
