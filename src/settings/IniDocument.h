#pragma once
// The text of one INI file held as its original byte lines, so that an edit
// changes only the lines it must and every other byte (comments, unknown
// sections, odd spacing, even text that is not valid UTF-8) is written back
// exactly as it was read.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace pj {

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The value under the reading rules (blanks and one pair of quotes
    // stripped, cut to kMaxValueLength characters); nothing when the key is
    // missing. Section and key names match without regard to letter case.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Every key of a section, case-folded, with its value under the reading
    // rules; the first occurrence of a key wins, as it does for value().
    QHash<QString, QString> sectionValues(QStringView section) const;

    // Replaces the first occurrence of the key, or adds it at the end of the
    // section, or adds the section at the end of the text. The value must
    // already be in its written form (see encodeValue).
    void setValue(QStringView section, QStringView key, const QByteArray& writtenValue);

    // Removes every line that holds the key in a section of that name.
    // Returns whether anything was removed.
    bool remove(QStringView section, QStringView key);

    // Removes the keys named in `removedKeys` (case-folded) from every section
    // of that name, then writes each (key, written value) in order as
    // setValue would; all in one pass over the text, so that rewriting a
    // numbered list of thousands of entries stays linear. Returns whether
    // anything changed.
    bool rewriteSection(QStringView section, const QSet<QString>& removedKeys,
                        const std::vector<std::pair<QString, QByteArray>>& writes);

    // The longest value a read returns, in characters (Unicode code points).
    static constexpr qsizetype kMaxValueLength = 2047;

    // Applies the reading rules to the raw text after the "=".
    static QString readValue(QByteArrayView raw);
    // The same rules on text already decoded (the language files share them).
    static QString readValueText(QStringView raw);
    // A line's text without the blanks (space, tab, carriage return) the
    // reading rules ignore at either end.
    static QByteArrayView trimmedBlanks(QByteArrayView text);
    static QStringView trimmedBlanks(QStringView text);
    // The written form of a value that reads back as exactly that value:
    // quoted when blanks at either end or enclosing quotes would otherwise be
    // stripped. Values that cannot be stored on one line, or that are longer
    // than a read returns, have no written form.
    static std::optional<QByteArray> encodeValue(const QString& value);
    // Whether a section or key name can be written and found again.
    static bool isWritableSectionName(QStringView name);
    static bool isWritableKeyName(QStringView name);

private:
    struct Line {
        QByteArray text;    // without its line ending
        QByteArray ending;  // "\n", "\r\n", or empty on a last line without one
    };

    enum class Kind { Other, Section, Key };
    struct Parsed {
        Kind kind = Kind::Other;
        QString name;           // section or key name, trimmed
        qsizetype valueAt = 0;  // Key: byte offset just after the "="
    };
    Parsed parse(std::size_t index) const;

    QByteArray newline() const;

    std::vector<Line> lines_;
};

}  // namespace pj
