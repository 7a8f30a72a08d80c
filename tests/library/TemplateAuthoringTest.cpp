// Saving drawn masks with their template, and finding them again.

#include "ProgramFolderFixture.h"

#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "library/HoleMaskLoader.h"
#include "library/TemplateAuthoring.h"
#include "library/TemplateLibrary.h"
#include "settings/SettingsKeys.h"

#include <QDirIterator>

namespace pj::test {
namespace {

// Fills the rectangle of one hole's mask with opaque black, which gives a drawn hole whose bounds
// the tests know; the save tests later read the rectangle's left edge back through
// ComputeHoleBounds.
void paint(CompositionState& s, int hole, QRect area)
{
    imaging::Graphics g(s.HoleMask[hole]);
    g.fillRect(area, imaging::Brush::solid(0xFF000000u));
}

// Gathers every .msk1, .msk2 and .msk3 file under folder, subfolders and hidden files included;
// the tests expect an empty list, so saved masks may exist only inside a container.
QStringList looseMaskFiles(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.msk1"), QStringLiteral("*.msk2"), QStringLiteral("*.msk3")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Before each test, an 80 x 60 template picture is written in PhotoTemplates/Fun and made current,
// so the tests need only paint and save.
class TemplateAuthoringTest : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        picture = path(QStringLiteral("/PhotoTemplates/Fun/scene.jpg"));
        writePicture(picture, QSize(80, 60));
        useTemplate(picture);
    }
    // The picture is decoded before RecreateHoleMasks runs, and the mask base comes from
    // ResolveMaskBasePath. For a folder picture the base is the picture's own path; for a listed
    // template it is a base in the Mask folder.
    void useTemplate(const QString& file)
    {
        state.TemplatePicture = Bitmap::decodeFile(file);
        ASSERT_FALSE(state.TemplatePicture.isNull());
        RecreateHoleMasks(state);
        const SettingsResult<QString> base = ResolveMaskBasePath(settings, file);
        ASSERT_TRUE(base.ok());
        state.CurrentMaskBase = base.value;
    }

    QString picture;
    CompositionState state;
};

// holes are the holes to paint, records is the record count the container must have, and
// lengthsZero holds 1-based record numbers.
struct RecordCase {
    const char* name;
    std::vector<int> holes;
    int records;
    std::vector<int> lengthsZero;  // records expected to be empty
};

class SaveRecordsTest : public TemplateAuthoringTest, public ::testing::WithParamInterface<RecordCase> {};

// Hole h is painted at x = 10 * h, so each hole has its own left edge, for example hole 3 at x 30.
// After reloading, Left shows that each record went back to its own hole.
TEST_P(SaveRecordsTest, WritesOneRecordPerUsedHoleAndNoLooseFiles)
{
    for (int hole : GetParam().holes)
        paint(state, hole, QRect(10 * hole, 10, 8, 8));
    const TemplateSaveResult saved = SaveTemplateMasks(state, settings, picture);
    ASSERT_EQ(saved.status, TemplateSaveStatus::Saved) << saved.message.toStdString();
    EXPECT_EQ(saved.container, path(QStringLiteral("/PhotoTemplates/Fun/scene.pjt")));
    EXPECT_EQ(saved.records, GetParam().records);

    const MaskContainerLayout layout = ReadMaskContainerLayout(saved.container);
    ASSERT_EQ(layout.status, MaskContainerStatus::Ok);
    ASSERT_EQ(int(layout.records.size()), GetParam().records);
    for (size_t i = 0; i < layout.records.size(); ++i) {
        // i counts from 0 while lengthsZero counts records from 1, hence the + 1.
        const bool empty = std::find(GetParam().lengthsZero.begin(), GetParam().lengthsZero.end(), int(i) + 1)
            != GetParam().lengthsZero.end();
        EXPECT_EQ(layout.records[i].length == 0, empty) << "record " << i + 1;
    }
    EXPECT_TRUE(looseMaskFiles(root.path()).isEmpty());

    // Loaded again, each hole is where it was drawn.
    CompositionState again;
    again.TemplatePicture = state.TemplatePicture;
    RecreateHoleMasks(again);
    // For a folder template the mask base is the picture path itself, so it can be set here
    // directly without going through settings.
    again.CurrentMaskBase = picture;
    ASSERT_EQ(LoadHoleMasks(again), MaskContainerStatus::Ok);
    for (int hole = 1; hole <= 3; ++hole) {
        const bool drawn = std::find(GetParam().holes.begin(), GetParam().holes.end(), hole) != GetParam().holes.end();
        const HoleBoundsResult bounds = ComputeHoleBounds(again.HoleMask[hole]);
        EXPECT_EQ(bounds.found, drawn) << "hole " << hole;
        if (drawn) {
            EXPECT_EQ(bounds.box.Left, 10 * hole);
        }
    }
}

// OneAndThree shows that records run up to the highest painted hole and are not packed: holes 1
// and 3 give three records, and record 2 is empty.
INSTANTIATE_TEST_SUITE_P(Holes, SaveRecordsTest,
                         ::testing::Values(RecordCase{"One", {1}, 1, {}}, RecordCase{"Two", {1, 2}, 2, {}},
                                           RecordCase{"Three", {1, 2, 3}, 3, {}},
                                           RecordCase{"OneAndThree", {1, 3}, 3, {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// RecreateHoleMasks between the two saves clears both holes, so the second save has only hole 1.
// Its container then holds one record, which shows that the record for hole 2 does not survive in
// the rewritten file.
TEST_F(TemplateAuthoringTest, SavingAgainReplacesTheContainer)
{
    paint(state, 1, QRect(5, 5, 10, 10));
    paint(state, 2, QRect(30, 5, 10, 10));
    ASSERT_EQ(SaveTemplateMasks(state, settings, picture).records, 2);
    RecreateHoleMasks(state);
    paint(state, 1, QRect(50, 30, 10, 10));
    const TemplateSaveResult again = SaveTemplateMasks(state, settings, picture);
    EXPECT_EQ(again.records, 1);
    EXPECT_EQ(ReadMaskContainerLayout(again.container).records.size(), 1u);
}

// The picture lies outside PhotoTemplates and is list entry 1. Its masks go to Mask/1.pjt rather
// than beside the picture, and SmallIndex File1 records "1.pjt". A new Settings on the same root
// therefore resolves the same container and loads the hole at (12, 14).
TEST_F(TemplateAuthoringTest, ListedTemplateFindsItsMasksAfterARestart)
{
    const QString elsewhere = path(QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString own = elsewhere + QStringLiteral("/mine.png");
    writePicture(own, QSize(64, 48));
    ASSERT_TRUE(AddListedTemplate(settings, own).ok());
    useTemplate(own);
    paint(state, 1, QRect(12, 14, 20, 10));

    const TemplateSaveResult saved = SaveTemplateMasks(state, settings, own);
    ASSERT_EQ(saved.status, TemplateSaveStatus::Saved) << saved.message.toStdString();
    EXPECT_EQ(saved.container, path(QStringLiteral("/Mask/1.pjt")));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/mine.pjt")));
    EXPECT_TRUE(looseMaskFiles(root.path()).isEmpty());

    // A new run: fresh settings object and composition.
    Settings restarted(root.path());
    EXPECT_EQ(restarted.ReadSetting(keys::kSmallIndex, keys::listEntryKey(1)), QStringLiteral("1.pjt"));
    CompositionState fresh;
    fresh.TemplatePicture = Bitmap::decodeFile(own);
    RecreateHoleMasks(fresh);
    fresh.CurrentMaskBase = ResolveMaskBasePath(restarted, own).value;
    ASSERT_EQ(LoadHoleMasks(fresh), MaskContainerStatus::Ok);
    const HoleBoundsResult hole = ComputeHoleBounds(fresh.HoleMask[1]);
    ASSERT_TRUE(hole.found);
    EXPECT_EQ(hole.box.Left, 12);
    EXPECT_EQ(hole.box.Top, 14);

    // Saving again rewrites its own container rather than taking a new number.
    EXPECT_EQ(SaveTemplateMasks(fresh, restarted, own).container, path(QStringLiteral("/Mask/1.pjt")));
}

// Entries 1 and 2 both name 1.pjt. Saving entry 2 does not write into the file entry 1 still uses:
// entry 2 gets 2.pjt and its own SmallIndex value, and entry 1 keeps "1.pjt".
TEST_F(TemplateAuthoringTest, SharedContainerIsNotOverwritten)
{
    const QString a = path(QStringLiteral("/a.png")), b = path(QStringLiteral("/b.png"));
    writePicture(a);
    writePicture(b);
    ASSERT_TRUE(AddListedTemplate(settings, a).ok());
    ASSERT_TRUE(AddListedTemplate(settings, b).ok());
    ASSERT_TRUE(settings.WriteSetting(keys::kSmallIndex, keys::listEntryKey(1), QStringLiteral("1.pjt")).ok());
    ASSERT_TRUE(settings.WriteSetting(keys::kSmallIndex, keys::listEntryKey(2), QStringLiteral("1.pjt")).ok());
    useTemplate(b);
    paint(state, 1, QRect(1, 1, 5, 5));
    const TemplateSaveResult saved = SaveTemplateMasks(state, settings, b);
    EXPECT_EQ(saved.container, path(QStringLiteral("/Mask/2.pjt")));
    EXPECT_EQ(settings.ReadSetting(keys::kSmallIndex, keys::listEntryKey(2)), QStringLiteral("2.pjt"));
    EXPECT_EQ(settings.ReadSetting(keys::kSmallIndex, keys::listEntryKey(1)), QStringLiteral("1.pjt"));
}

// The template path lies in a folder that does not exist. The save reports FolderNotWritable with
// a message, and the folder is not created.
TEST_F(TemplateAuthoringTest, MissingFolderIsReportedAndNothingIsWritten)
{
    paint(state, 1, QRect(5, 5, 10, 10));
    const QString gone = path(QStringLiteral("/gone/scene.jpg"));
    const TemplateSaveResult saved = SaveTemplateMasks(state, settings, gone);
    EXPECT_EQ(saved.status, TemplateSaveStatus::FolderNotWritable);
    EXPECT_FALSE(saved.message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("/gone"))));
}

// ReloadHoleMasks rebuilds the holes from the saved container. Hole 1 goes back to the saved
// QRect(5, 5, 10, 10), whose inclusive right and bottom are 5 + 10 - 1 = 14, and hole 2 is cleared
// because the container has no record for it.
TEST_F(TemplateAuthoringTest, ReloadDiscardsEveryEdit)
{
    paint(state, 1, QRect(5, 5, 10, 10));
    ASSERT_EQ(SaveTemplateMasks(state, settings, picture).records, 1);
    // Edits after the save, also in a hole the container has no record for.
    paint(state, 1, QRect(40, 40, 10, 10));
    paint(state, 2, QRect(60, 5, 10, 10));
    EXPECT_EQ(ReloadHoleMasks(state), MaskContainerStatus::Ok);
    const HoleBoundsResult one = ComputeHoleBounds(state.HoleMask[1]);
    EXPECT_EQ(one.box.Right, 14);
    EXPECT_EQ(one.box.Bottom, 14);
    EXPECT_FALSE(ComputeHoleBounds(state.HoleMask[2]).found);
}

// With no container, ReloadHoleMasks reports ContainerMissing and leaves the painted mask as it
// is.
TEST_F(TemplateAuthoringTest, ReloadWithoutContainerKeepsTheDrawnHoles)
{
    paint(state, 1, QRect(5, 5, 10, 10));
    EXPECT_EQ(ReloadHoleMasks(state), MaskContainerStatus::ContainerMissing);
    EXPECT_TRUE(ComputeHoleBounds(state.HoleMask[1]).found);
}

}  // namespace
}  // namespace pj::test
