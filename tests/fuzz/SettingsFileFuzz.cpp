// config.ini: the document read from bytes (it must write back unchanged),
// edited, and read through the settings calls start-up makes.

#include "FuzzSupport.h"

#include "library/TemplateLibrary.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    // The same bytes feed both the document checks and the scratch config.ini below.
    const QByteArray bytes = fuzz::bytesOf(data, size);

    IniDocument document = IniDocument::fromBytes(bytes);
    // Reading and writing back must give the input byte for byte, so any byte the document loses
    // or changes aborts.
    if (document.toBytes() != bytes)
        std::abort();
    (void)document.value(keys::kOptions, keys::kLanguage);
    (void)document.sectionValues(keys::kTemplateFiles);
    // An edit must read back exactly, whatever the input held before.
    document.setValue(keys::kOptions, keys::kIsFirst, "0");
    if (document.value(keys::kOptions, keys::kIsFirst) != QStringLiteral("0"))
        std::abort();
    // After the section is rewritten, its Count must read back the new value.
    document.rewriteSection(keys::kTemplateFiles, {QStringLiteral("file1"), QStringLiteral("count")},
                            {{QStringLiteral("Count"), "1"}, {QStringLiteral("File1"), "a.jpg"}});
    if (document.value(keys::kTemplateFiles, keys::kCount) != QStringLiteral("1"))
        std::abort();

    // The file as the program reads it at start-up and while browsing.
    fuzz::writeScratch(QStringLiteral("config.ini"), bytes);
    // The bytes were written into the scratch folder just before, so these start-up reads parse
    // the same input from a file.
    const Settings settings(fuzz::scratchFolder());
    (void)settings.ReadSettingNumber(keys::kOptions, keys::kLanguage);
    (void)readList(settings, keys::kTemplateFiles);
    (void)readList(settings, keys::kPhotoFiles);
    (void)readNumberedValues(settings, keys::kTemplate, u"Template");
    (void)ReadTemplateFolders(settings);
    (void)TemplateFolderPath(settings, 1);
    (void)PhotoFolderPath(settings);
    (void)ResolveMaskBasePath(settings, fuzz::scratchFolder() + QStringLiteral("/a.jpg"));
    return 0;
}
