/*
 * Decides where a template's masks are saved and saves them. TemplateMaskTarget reads the
 * TemplateFiles and SmallIndex settings to pick a mask base path. SaveTemplateMasks writes each
 * used hole mask with WriteMaskPng to a temporary file named from that base, packs the files into
 * the container, deletes them, and writes a new SmallIndex value only after the container exists.
 * ReloadHoleMasks rebuilds the masks from the container of CurrentMaskBase, which
 * SaveTemplateMasks sets on success.
 */
#include "library/TemplateAuthoring.h"

#include "composition/Geometry.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "library/TemplateLibrary.h"
#include "settings/ProgramFolders.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace pj {

namespace {

constexpr int kMaxNumberedContainers = 998;

// SmallIndex values of every listed template but `except`.
QStringList otherSmallIndexValues(const Settings& settings, int count, int except)
{
    QStringList keyNames;
    // Reads at least keys::kPrunedSmallIndexKeys keys even when the list is shorter, so values
    // held in those keys also count as taken.
    for (int n = 1; n <= std::max(count, keys::kPrunedSmallIndexKeys); ++n) {
        if (n != except)
            keyNames.append(keys::listEntryKey(n));
    }
    return settings.readSettings(keys::kSmallIndex, keyNames);
}

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

}  // namespace

MaskContainerStatus ReloadHoleMasks(CompositionState& s)
{
    const QString container = ContainerOfMaskBase(s.CurrentMaskBase);
    // Without a container file the state goes straight to LoadHoleMasks, with no copy kept to
    // restore.
    if (container.isEmpty() || !QFileInfo(container).isFile())
        return LoadHoleMasks(s);
    PerHole<Bitmap> kept = s.HoleMask;
    RecreateHoleMasks(s);
    const MaskContainerStatus status = LoadHoleMasks(s);
    // A damaged container keeps what was loaded from it; any other failure puts back the masks as
    // they were before RecreateHoleMasks.
    if (status != MaskContainerStatus::Ok && status != MaskContainerStatus::ContainerDamaged)
        s.HoleMask = std::move(kept);
    return status;
}

SettingsResult<TemplateSaveTarget> TemplateMaskTarget(const Settings& settings, const QString& picturePath)
{
    TemplateSaveTarget target;
    const SettingsResult<int> n = FindListedTemplate(settings, picturePath);
    if (!n.ok())
        return {target, n.status};
    // 0 means the picture is not in TemplateFiles, so its own path is the base and the container
    // goes beside it.
    if (n.value == 0) {
        target.maskBase = picturePath;
        return {target, {}};
    }
    target.listEntry = n.value;
    const SettingsResult<QStringList> list = readList(settings, keys::kTemplateFiles);
    const int count = list.ok() ? int(list.value.size()) : 0;
    const QStringList others = otherSmallIndexValues(settings, count, n.value);
    const QString maskFolder = settings.programPath(folders::kMaskFolder);

    // Its own container is rewritten in place; one it shares with another
    // entry (or none, "0") gets a fresh number so the other keeps its holes.
    const QString current = settings.ReadSetting(keys::kSmallIndex, keys::listEntryKey(n.value));
    // Reused only when it is a plain file name, not "0" and named by no other entry; smallIndex
    // stays empty, so no setting is rewritten.
    if (folders::isPlainFileName(current) && current != QStringLiteral("0") && !others.contains(current)) {
        target.maskBase = maskFolder + QLatin1Char('/') + current;
        return {target, {}};
    }
    for (int k = 1; k <= kMaxNumberedContainers; ++k) {
        const QString name = QString::number(k) + QStringLiteral(".pjt");
        // A name is skipped when another entry names it or a file by that name exists; the first
        // free one from 1.pjt to 998.pjt is taken.
        if (others.contains(name) || QFileInfo::exists(maskFolder + QLatin1Char('/') + name))
            continue;
        target.maskBase = maskFolder + QLatin1Char('/') + name;
        target.smallIndex = name;
        return {target, {}};
    }
    return {target, SettingsStatus::failure(QStringLiteral("No free mask container name in ") + maskFolder)};
}

TemplateSaveResult SaveTemplateMasks(CompositionState& s, Settings& settings, const QString& picturePath)
{
    TemplateSaveResult result;
    if (s.HoleMask[1].isNull()) {
        result.status = TemplateSaveStatus::NoMask;
        return result;
    }
    const SettingsResult<TemplateSaveTarget> target = TemplateMaskTarget(settings, picturePath);
    if (!target.ok()) {
        result.status = TemplateSaveStatus::SettingsFailed;
        result.message = target.status.message();
        return result;
    }
    const QString base = target.value.maskBase;
    result.container = MaskContainerPath(base);
    const QString folder = FolderOfPath(result.container);
    if (!writableFolder(folder)) {
        result.status = TemplateSaveStatus::FolderNotWritable;
        result.message = QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(folder);
        return result;
    }

    const int W = s.HoleMask[1].width(), H = s.HoleMask[1].height();
    std::array<QString, kHoleCount + 1> files;
    bool written = true;
    for (int hole = 1; hole <= kHoleCount && written; ++hole) {
        // Holes 2 and 3 are written only when their mask exists and ComputeHoleBounds finds a
        // hole; their files entry stays empty otherwise.
        if (hole > 1 && (s.HoleMask[hole].isNull() || !ComputeHoleBounds(s.HoleMask[hole]).found))
            continue;
        // Every copy is 24-bit and hole 1's size; SourceCopy replaces the copy's pixels with the
        // mask's instead of blending them.
        Bitmap copy = Bitmap::createRgb24(W, H);
        {
            imaging::Graphics g(copy);
            g.setCompositingMode(imaging::CompositingMode::SourceCopy);
            g.drawImageRect(s.HoleMask[hole], QRectF(0, 0, W, H), QRectF(0, 0, W, H));
        }
        files[size_t(hole)] = MaskFilePath(base, hole);
        // A failed write ends the loop through its condition, and packing is then skipped.
        written = WriteMaskPng(copy, files[size_t(hole)]);
    }

    MaskContainerStatus packed = MaskContainerStatus::WriteFailed;
    if (written)
        packed = PackMaskContainer(result.container, files[1], files[2], files[3]);
    // The loose files are removed whether packing succeeded or not.
    for (int hole = kHoleCount; hole >= 1; --hole) {
        if (!files[size_t(hole)].isEmpty())
            QFile::remove(files[size_t(hole)]);
    }
    if (packed != MaskContainerStatus::Ok) {
        result.status = TemplateSaveStatus::WriteFailed;
        result.message = QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(result.container);
        return result;
    }
    // The highest hole written sets the count.
    result.records = !files[3].isEmpty() ? 3 : !files[2].isEmpty() ? 2 : 1;

    if (!target.value.smallIndex.isEmpty()) {
        const SettingsStatus listed = settings.WriteSetting(keys::kSmallIndex, keys::listEntryKey(target.value.listEntry),
                                                            target.value.smallIndex);
        if (!listed.ok()) {
            // No entry names the new container: it would only be pruned later.
            QFile::remove(result.container);
            result.status = TemplateSaveStatus::SettingsFailed;
            result.message = listed.message();
            return result;
        }
    }
    // Set last, so a failed save leaves CurrentMaskBase naming the previous masks.
    s.CurrentMaskBase = base;
    return result;
}

}  // namespace pj
