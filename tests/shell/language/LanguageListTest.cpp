/*
 * Tests of LanguageList, which reads the [String] section of a language file, from bytes or from a
 * file on disk, and hands out texts by numbered key. Each test builds the file text in memory,
 * often with numberedFile, parses it, and checks endMarker, hasEndMarker, usableCount and text.
 * Together they fix where the list ends (the first empty key from 1 to 99), which later keys are
 * still read, how a value is trimmed, unquoted and cut, how sections and keys are matched, and how
 * UTF-8 and Windows-1252 bytes are decoded.
 */
#include <gtest/gtest.h>

#include "shell/language/LanguageList.h"

#include <QTemporaryDir>
#include <QFile>

#include <map>
#include <optional>

namespace {

using pj::LanguageList;

// A [String] section with key k = "T<k>" for k = 1..last and an empty key
// last + 1. `changes` replaces a key's raw value, or drops its line (nullopt).
QByteArray numberedFile(int last, const std::map<int, std::optional<QByteArray>>& changes = {})
{
    QByteArray text = "[String]\n";
    // The loop runs to last + 1 so the file always ends on an empty key. For example,
    // numberedFile(72) writes 1=T1 to 72=T72, then 73=, so the end marker is 73. numberedFile(99)
    // puts its empty key at 100, outside the range of markers.
    for (int key = 1; key <= last + 1; ++key) {
        QByteArray value = key <= last ? "T" + QByteArray::number(key) : QByteArray();
        if (const auto it = changes.find(key); it != changes.end()) {
            // nullopt drops the whole line, so the key is missing rather than empty. That
            // difference matters: a missing key neither ends the list nor reads as an empty text.
            if (!it->second)
                continue;
            value = *it->second;
        }
        text += QByteArray::number(key) + "=" + value + "\n";
    }
    return text;
}

// endMarker 0 stands for "no marker". usable is the count of keys before the marker.
struct EndMarkerCase {
    const char* name;
    QByteArray file;
    int endMarker;
    int usable;
};

TEST(LanguageListEndMarker, ListEndsAtTheFirstEmptyKey)
{
    // Worked cases: an empty key 20 gives marker 20 with 19 usable keys. With key 5 missing from
    // numberedFile(73), the marker stays at 74. numberedFile(99) has no empty key in 1..99, so it
    // has no marker and no usable keys.
    const EndMarkerCase cases[] = {
        {"full list ends at 73", numberedFile(72), 73, 72},
        {"empty key 20 ends the list", numberedFile(72, {{20, ""}}), 20, 19},
        {"blanks only count as empty", numberedFile(72, {{20, "  \t "}}), 20, 19},
        {"an empty quoted value counts as empty", numberedFile(72, {{20, "\"\""}}), 20, 19},
        {"empty key 1 leaves nothing to apply", numberedFile(72, {{1, ""}}), 1, 0},
        {"a missing key does not end the list", numberedFile(73, {{5, std::nullopt}}), 74, 73},
        {"keys past 99 are never read", numberedFile(99), 0, 0},
        {"an empty file has no end marker", QByteArray(), 0, 0},
        {"texts outside the String section do not count",
         "[Other]\n1=a\n2=\n[String]\n1=b\n3=\n", 3, 2},
    };
    for (const EndMarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageList list = LanguageList::fromBytes(c.file);
        EXPECT_EQ(list.endMarker(), c.endMarker);
        // hasEndMarker must agree with a non-zero endMarker, so 0 is never a real marker.
        EXPECT_EQ(list.hasEndMarker(), c.endMarker != 0);
        EXPECT_EQ(list.usableCount(), c.usable);
    }
}

TEST(LanguageListEndMarker, KeysAfterTheMarkerAreNotTaken)
{
    // Keys 21 to 72 still hold T21 and onward in the file, yet each reads as empty once key 20 has
    // ended the list.
    const LanguageList list = LanguageList::fromBytes(numberedFile(72, {{20, ""}}));
    EXPECT_EQ(list.text(19), "T19");
    EXPECT_EQ(list.text(20), "");
    EXPECT_EQ(list.text(21), "");
    EXPECT_EQ(list.text(72), "");
}

// Texts added later stand under keys 100 to 199, each read on its own:
// after the end marker, a missing or empty one simply absent, none at all
// from a list that is not usable.
TEST(LanguageListEndMarker, LaterKeysAreReadPastTheMarker)
{
    // The empty key 2 is the marker, so 3=c is ignored and one key is usable. Keys 100 to 199 are
    // read anyway: 131 is trimmed, 150 is empty, and 200 lies outside the range.
    const LanguageList list =
        LanguageList::fromBytes("[String]\n1=a\n2=\n3=c\n100=first\n131=  later  \n150=\n199=last\n200=never\n");
    EXPECT_EQ(list.usableCount(), 1);
    EXPECT_EQ(list.text(3), "");
    EXPECT_EQ(list.text(100), "first");
    EXPECT_EQ(list.text(131), "later");
    EXPECT_EQ(list.text(150), "");
    EXPECT_EQ(list.text(130), "") << "missing: no \"0\"";
    EXPECT_EQ(list.text(199), "last");
    EXPECT_EQ(list.text(200), "");

    // This list has no marker in 1..99, so it is not usable, and even key 130 of the later range
    // gives nothing.
    QByteArray noMarker = numberedFile(99);
    noMarker += "130=unused\n";
    EXPECT_EQ(LanguageList::fromBytes(noMarker).text(130), "");
}

TEST(LanguageListEndMarker, MissingKeyReadsAsZero)
{
    // Key 5 is missing but lies before the marker at 74, so it reads as "0". A missing later key,
    // such as 130 above, reads as empty instead.
    const LanguageList list = LanguageList::fromBytes(numberedFile(73, {{5, std::nullopt}}));
    EXPECT_EQ(list.text(4), "T4");
    EXPECT_EQ(list.text(5), "0");
    EXPECT_EQ(list.text(6), "T6");
}

TEST(LanguageListEndMarker, ListWithoutEndMarkerOffersNoText)
{
    const LanguageList list = LanguageList::fromBytes(numberedFile(99));
    EXPECT_EQ(list.text(1), "");
    EXPECT_EQ(list.text(99), "");
}

TEST(LanguageListFile, MissingOrUnnamedFileReadsAsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three inputs: a name that does not exist, an empty name, and a folder rather than a file.
    for (const QString& path : {dir.filePath("Nowhere.txt"), QString(), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const LanguageList list = LanguageList::fromFile(path);
        EXPECT_FALSE(list.hasEndMarker());
        EXPECT_EQ(list.usableCount(), 0);
    }
}

TEST(LanguageListFile, ReadsAFileFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Test.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(numberedFile(30, {{3, "Drei"}}));
    file.close();
    const LanguageList list = LanguageList::fromFile(file.fileName());
    EXPECT_EQ(list.endMarker(), 31);
    EXPECT_EQ(list.text(3), "Drei");
}

struct ValueCase {
    const char* name;
    QByteArray raw;
    QString expected;
};

TEST(LanguageListValues, ReadingRulesOfAValue)
{
    const ValueCase cases[] = {
        {"surrounding blanks go", "   padded text  ", "padded text"},
        {"tabs are blanks", "\tTab\t", "Tab"},
        {"one pair of double quotes goes", "\"quoted\"", "quoted"},
        {"quotes keep inner edge blanks", "\"Select adding tool \"", "Select adding tool "},
        {"single quotes go too", "'single'", "single"},
        {"only one pair goes", "\"\"twice\"\"", "\"twice\""},
        {"mismatched quotes stay", "\"mixed'", "\"mixed'"},
        {"a lone quote stays", "\"", "\""},
        {"inner quotes stay", "say \"hi\" now", "say \"hi\" now"},
        {"text after the first equals sign is the value", "a=b", "a=b"},
        {"comment-like text in a value stays", "; not a comment", "; not a comment"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each raw value is put under key 1 and followed by an empty key 2. The assertion on the
        // marker shows that the value did not split or swallow the line.
        const LanguageList list = LanguageList::fromBytes("[String]\n1=" + c.raw + "\n2=\n");
        ASSERT_EQ(list.endMarker(), 2);
        EXPECT_EQ(list.text(1), c.expected);
    }
}

TEST(LanguageListValues, LongTextIsCutTo2047Characters)
{
    // 3000 letters come back as 2047.
    const LanguageList list =
        LanguageList::fromBytes("[String]\n1=" + QByteArray(3000, 'x') + "\n2=\n");
    EXPECT_EQ(list.text(1), QString(2047, u'x'));
}

TEST(LanguageListValues, CutNeverSplitsACharacterOutsideTheBasicPlane)
{
    // 2046 letters, one character stored as a surrogate pair, then more.
    const QByteArray value = QByteArray(2046, 'a') + "\xF0\x9F\x98\x80" + "bbb";
    // The kept text is 2046 letters plus the four-byte character, 2048 UTF-16 units. The pair is
    // kept whole rather than split at unit 2047, and the trailing letters go.
    const LanguageList list = LanguageList::fromBytes("[String]\n1=" + value + "\n2=\n");
    const QString expected = QString(2046, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(list.text(1), expected);
}

TEST(LanguageListSections, SectionAndKeyLookupRules)
{
    // Only the section header "  [ string ]  " counts, matched despite blanks and letter case.
    // Lines before any section, lines commented with ';' and lines under [Other] are skipped.
    // Blanks around " 1 " are trimmed.
    const QByteArray file =
        "1=before any section\n"
        "; 2=commented out\n"
        "[Other]\n"
        "2=wrong section\n"
        "  [ string ]  \n"
        " 1 = one \n"
        "2=two\r\n"
        "2=second copy\n"
        "3=three\n"
        "4=\n";
    const LanguageList list = LanguageList::fromBytes(file);
    EXPECT_EQ(list.endMarker(), 4);
    EXPECT_EQ(list.text(1), "one");
    EXPECT_EQ(list.text(2), "two");  // first occurrence wins, CR dropped
    EXPECT_EQ(list.text(3), "three");
}

TEST(LanguageListSections, KeyNamesAreComparedAsWritten)
{
    // "01" is a different key from "1", as in any INI lookup.
    const LanguageList list = LanguageList::fromBytes("[String]\n01=zero-one\n2=\n");
    EXPECT_EQ(list.text(1), "0");
    EXPECT_EQ(list.endMarker(), 2);
}

TEST(LanguageListEncoding, Utf8TextIsReadIntact)
{
    // Multi-byte UTF-8 letters and a no-break space must come back unchanged.
    const QByteArray file = "[String]\n"
                            "1=Français\n"
                            "2=Über Picjester...\n"
                            "3=¡Hacer la foto!\n"
                            "4=Prendre la photo\xC2\xA0!\n"
                            "5=Vergrößern\n"
                            "6=\n";
    const LanguageList list = LanguageList::fromBytes(file);
    ASSERT_EQ(list.endMarker(), 6);
    EXPECT_EQ(list.text(1), QString::fromUtf8("Fran\u00E7ais"));
    EXPECT_EQ(list.text(2), QString::fromUtf8("\u00DCber Picjester..."));
    EXPECT_EQ(list.text(3), QString::fromUtf8("\u00A1Hacer la foto!"));
    EXPECT_EQ(list.text(4), QString::fromUtf8("Prendre la photo\u00A0!"));
    EXPECT_EQ(list.text(5), QString::fromUtf8("Vergr\u00F6\u00DFern"));
}

TEST(LanguageListEncoding, ByteOrderMarkDoesNotHideTheSection)
{
    // The byte order mark sits directly before the section header. The header must still be found
    // and the marker read as 2.
    const LanguageList list = LanguageList::fromBytes("\xEF\xBB\xBF[String]\n1=Début\n2=\n");
    EXPECT_EQ(list.endMarker(), 2);
    EXPECT_EQ(list.text(1), QString::fromUtf8("D\u00E9but"));
}

TEST(LanguageListEncoding, LegacyWindows1252FileIsDecoded)
{
    // Not valid UTF-8: the bytes are the Western European code page.
    const QByteArray file = "[String]\n1=Fran\xE7" "ais\n2=c\x9C" "ur \x80 \x93" "x\x94\n3=\n";
    const LanguageList list = LanguageList::fromBytes(file);
    ASSERT_EQ(list.endMarker(), 3);
    EXPECT_EQ(list.text(1), QString::fromUtf8("Fran\u00E7ais"));
    EXPECT_EQ(list.text(2), QString::fromUtf8("c\u0153ur \u20AC \u201Cx\u201D"));
}

}  // namespace
