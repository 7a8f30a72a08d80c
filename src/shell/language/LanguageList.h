#pragma once
// The numbered texts of one language file: section "String", keys 1, 2, 3 ...
// The list ends at the first key whose value is empty (its end marker); a
// key that is missing altogether reads as "0" and does not end the list.
// Texts added after the first 99 keys stand under keys 100 to 199, each read
// on its own: the end marker among the first 99 leaves them alone, and a
// missing or empty one is simply not there.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pj {

class LanguageList {
public:
    static constexpr int kMaxKeys = 99;
    static constexpr int kFirstLaterKey = 100;
    static constexpr int kLastLaterKey = 199;
    static constexpr qsizetype kMaxTextLength = 2047;  // characters per value
    static constexpr const char* kSection = "String";

    // A file that cannot be read reads like an empty one: every key is "0",
    // so the list has no end marker.
    static LanguageList fromFile(const QString& path);
    // The file's bytes: UTF-8, or a legacy Windows-1252 file when the bytes
    // are not valid UTF-8.
    static LanguageList fromBytes(const QByteArray& content);

    // Key of the first empty value among keys 1 to 99; 0 when there is none.
    int endMarker() const { return endMarker_; }
    bool hasEndMarker() const { return endMarker_ != 0; }

    // How many keys (1 to count) the list puts on their targets. A list
    // without an end marker puts none: it cannot be told from a missing or
    // broken file, and its "0" texts would wipe out a usable interface.
    int usableCount() const { return endMarker_ == 0 ? 0 : endMarker_ - 1; }

    // The text read for a key 1 to usableCount() under the reading rules, or
    // for a later key (100 to 199) the file fills; any other key, and every
    // key of a list that is not usable, gives an empty text.
    QString text(int key) const;

private:
    QStringList texts_;  // texts_[k - 1] is key k, for the keys before the end marker
    QStringList later_;  // later_[k - kFirstLaterKey] is key k
    int endMarker_ = 0;
};

}  // namespace pj
