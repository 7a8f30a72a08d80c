#include "shell/language/LanguageList.h"
#include "files/RegularFile.h"

#include "settings/IniDocument.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace pj {

static_assert(LanguageList::kMaxTextLength == IniDocument::kMaxValueLength, "language values follow the settings rules");

namespace {

// Bytes 0x80 to 0x9F of Windows-1252, the code page the five languages'
// files used on their original platform; the rest of it is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString decodeFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);  // drops a leading byte-order mark
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeCp1252(bytes);
    return text;
}

QStringView trimmedBlanks(QStringView text)
{
    return IniDocument::trimmedBlanks(text);
}

// Keys of section "String" (any letter case), the first occurrence winning.
QHash<QString, QString> stringSection(const QString& text)
{
    QHash<QString, QString> values;
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = trimmedBlanks(line);
        if (trimmed.isEmpty() || trimmed.front() == u';' || trimmed.front() == u'#')
            continue;
        if (trimmed.front() == u'[') {
            const qsizetype close = trimmed.indexOf(u']');
            const QStringView name = close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1);
            inSection = trimmedBlanks(name).compare(QLatin1StringView(LanguageList::kSection),
                                                    Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = trimmedBlanks(line.first(equals)).toString().toCaseFolded();
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, IniDocument::readValueText(line.sliced(equals + 1)));
    }
    return values;
}

}  // namespace

LanguageList LanguageList::fromFile(const QString& path)
{
    // A language file is a few kilobytes; a pipe or a device named as one
    // must neither hang nor fill the memory.
    constexpr qint64 kLargestLanguageBytes = 16 * 1024 * 1024;
    return fromBytes(ReadRegularFile(path, kLargestLanguageBytes).value_or(QByteArray()));
}

LanguageList LanguageList::fromBytes(const QByteArray& content)
{
    const QHash<QString, QString> values = stringSection(decodeFile(content));
    LanguageList list;
    for (int key = 1; key <= kMaxKeys; ++key) {
        const QString text = values.value(QString::number(key), QStringLiteral("0"));
        if (text.isEmpty()) {
            list.endMarker_ = key;
            for (int later = kFirstLaterKey; later <= kLastLaterKey; ++later)
                list.later_.append(values.value(QString::number(later)));
            return list;
        }
        list.texts_.append(text);
    }
    // No end marker: keep nothing, so no caller can put these texts anywhere.
    list.texts_.clear();
    return list;
}

QString LanguageList::text(int key) const
{
    if (key >= kFirstLaterKey)
        return key - kFirstLaterKey < later_.size() ? later_[key - kFirstLaterKey] : QString();
    if (key < 1 || key > texts_.size())
        return QString();
    return texts_[key - 1];
}

}  // namespace pj
