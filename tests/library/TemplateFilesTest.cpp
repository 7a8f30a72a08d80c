/*
 * Checks the path helpers that name a template's mask container and its per-hole mask files. The
 * ReplaceExtension cases pin one rule: only a dot after the last '/', '\' or ':' starts an
 * extension, and the new extension replaces everything from the last such dot, or is appended when
 * there is none. The naming tests show that the .pjt container and the .mskN hole files keep the
 * base's folder and stem, and that holes outside 1 to 3 get no file name.
 */
#include "library/TemplateFiles.h"

#include <gtest/gtest.h>

namespace pj {
namespace {

// name becomes the gtest test name through the lambda at the end of the instantiation, so it may
// hold only letters, digits and underscores.
struct ExtensionCase {
    const char* name;
    const char* path;
    const char* extension;
    const char* expected;
};

class ReplaceExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ReplaceExtensionTest, FollowsTheLastDotAfterTheLastSeparator)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(ReplaceExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)).toStdString(),
              std::string(c.expected));
}

// Worked cases: "x.y:pic" has its only dot before the colon, so ".msk1" is appended. "/t/.hidden"
// has its dot after the last '/', so the whole name is replaced and only ".pjt" is left.
// "/opt/pj/Mask/0" has no dot and gets ".pjt" appended.
INSTANTIATE_TEST_SUITE_P(
    Paths, ReplaceExtensionTest,
    ::testing::Values(
        ExtensionCase{"plain_picture", "/opt/pj/PhotoTemplates/Party/cake.jpg", ".pjt",
                      "/opt/pj/PhotoTemplates/Party/cake.pjt"},
        ExtensionCase{"dotted_folder_extensionless_file", "/opt/a.b/pic", ".pjt", "/opt/a.b/pic.pjt"},
        ExtensionCase{"dotted_folder_backslash", "c:\\a.b\\pic", ".pjt", "c:\\a.b\\pic.pjt"},
        ExtensionCase{"drive_colon_ends_a_folder", "c:pic", ".pjt", "c:pic.pjt"},
        ExtensionCase{"drive_colon_after_dot", "x.y:pic", ".msk1", "x.y:pic.msk1"},
        ExtensionCase{"drive_and_extension", "c:cake.jpg", ".pjt", "c:cake.pjt"},
        ExtensionCase{"backslash_path", "c:\\Program\\PhotoTemplates\\Party\\cake.jpg", ".msk2",
                      "c:\\Program\\PhotoTemplates\\Party\\cake.msk2"},
        ExtensionCase{"backslash_after_slash", "/opt/x.d\\pic", ".pjt", "/opt/x.d\\pic.pjt"},
        ExtensionCase{"only_last_dot_is_replaced", "/t/archive.tar.gz", ".pjt", "/t/archive.tar.pjt"},
        ExtensionCase{"listed_value_already_pjt", "/opt/pj/Mask/7.pjt", ".pjt", "/opt/pj/Mask/7.pjt"},
        ExtensionCase{"listed_default_zero", "/opt/pj/Mask/0", ".pjt", "/opt/pj/Mask/0.pjt"},
        ExtensionCase{"trailing_dot", "/t/pic.", ".msk3", "/t/pic.msk3"},
        ExtensionCase{"dot_file_is_all_extension", "/t/.hidden", ".pjt", "/t/.pjt"},
        ExtensionCase{"relative_without_folder", "cake.bmp", ".pjt", "cake.pjt"}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

TEST(TemplateFileNames, ContainerAndMaskFilesLieBesideTheBase)
{
    const QString base = QStringLiteral("/opt/pj/PhotoTemplates/Party/cake.jpg");
    EXPECT_EQ(MaskContainerPath(base), QStringLiteral("/opt/pj/PhotoTemplates/Party/cake.pjt"));
    EXPECT_EQ(MaskFilePath(base, 1), QStringLiteral("/opt/pj/PhotoTemplates/Party/cake.msk1"));
    EXPECT_EQ(MaskFilePath(base, 2), QStringLiteral("/opt/pj/PhotoTemplates/Party/cake.msk2"));
    EXPECT_EQ(MaskFilePath(base, 3), QStringLiteral("/opt/pj/PhotoTemplates/Party/cake.msk3"));
}

TEST(TemplateFileNames, HoleOutsideOneToThreeHasNoMaskFile)
{
    EXPECT_TRUE(MaskFilePath(QStringLiteral("/t/cake.jpg"), 0).isEmpty());
    EXPECT_TRUE(MaskFilePath(QStringLiteral("/t/cake.jpg"), 4).isEmpty());
}

}  // namespace
}  // namespace pj
