/*
 * Converts a composition's per-hole records and captions to and from JSON objects, and checks each
 * value it reads. Tables of Field entries pair a key with an accessor that returns a reference to
 * one member, plus the range a file may hold. writeFields and readFields visit each accessor's
 * type to choose how that value is written or parsed. Reading goes through a Fields object that
 * keeps only the first problem, so a damaged file is reported by the first wrong key in table
 * order and later failures do not replace that message. RecordOf and PutRecord move hole data
 * between a CompositionState and a HoleRecord, and leave out the loaded bitmaps and working-photo
 * state.
 */
#include "document/CompositionFields.h"

#include <QDir>

#include <charconv>
#include <cmath>
#include <limits>
#include <variant>

namespace pj::compositionfile {

namespace {

// One field of a record: its key, where its value lives in the record, and
// for numbers the range a file may hold (for a text its longest length). The value's type decides how it is
// written and read: float and long double as numbers (a long double a double
// cannot hold exactly as text with all its digits), qint32 as a whole number
// in range, bool, text, and a colour as "#AARRGGBB".
template <class Record>
struct Field {
    // The JSON key; Fields::at also puts it into problem messages, after the record's "hole N:" or
    // "caption N:" prefix.
    const char* key;
    // The alternative held decides the member's type, and std::visit in writeFields and readFields
    // uses it to choose the encoding.
    std::variant<float& (*)(Record&), long double& (*)(Record&), qint32& (*)(Record&), bool& (*)(Record&),
                 QString& (*)(Record&), QRgb& (*)(Record&)>
        at;
    // Defaults to ±kLargestNumber. For a QString field, a highest below kLargestNumber is read as
    // its longest length in characters instead.
    long double lowest = -kLargestNumber;
    long double highest = kLargestNumber;
};

// Merges several lambdas into one visitor for std::visit; the deduction guide below lets the
// lambdas' types be inferred from the braces.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The unary plus turns the captureless lambda into a plain function pointer. decltype((r.member)),
// with double parentheses, is a reference type, so the accessor returns a reference that matches
// one variant alternative; nested members such as placement.PhotoChosen work too.
#define PJ_FIELD(Record, member) +[](Record& r) -> decltype((r.member)) { return r.member; }

// Bounds the pivot and grab coordinates much more tightly than the default ±kLargestNumber.
constexpr long double kLargestPivot = 10'000'000;

// In the order they are read: a damaged file names the first wrong one.
const Field<HoleRecord> kHoleFields[] = {
    {"chosen", PJ_FIELD(HoleRecord, placement.PhotoChosen)},
    {"fitWidth", PJ_FIELD(HoleRecord, placement.FitWidth)},
    {"fitHeight", PJ_FIELD(HoleRecord, placement.FitHeight)},
    {"zoomSteps", PJ_FIELD(HoleRecord, placement.ZoomSteps)},
    {"scaledWidth", PJ_FIELD(HoleRecord, placement.ScaledWidth)},
    {"scaledHeight", PJ_FIELD(HoleRecord, placement.ScaledHeight)},
    {"rotation", PJ_FIELD(HoleRecord, placement.RotationDegrees)},
    {"mirrored", PJ_FIELD(HoleRecord, placement.Mirrored)},
    {"anchorX", PJ_FIELD(HoleRecord, placement.AnchorX)},
    {"anchorY", PJ_FIELD(HoleRecord, placement.AnchorY)},
    {"lastAnchorX", PJ_FIELD(HoleRecord, placement.LastAnchorX)},
    {"lastAnchorY", PJ_FIELD(HoleRecord, placement.LastAnchorY)},
    {"pivotX", PJ_FIELD(HoleRecord, placement.PivotX), -kLargestPivot, kLargestPivot},
    {"pivotY", PJ_FIELD(HoleRecord, placement.PivotY), -kLargestPivot, kLargestPivot},
    {"scalePivotX", PJ_FIELD(HoleRecord, placement.ScalePivotX)},
    {"scalePivotY", PJ_FIELD(HoleRecord, placement.ScalePivotY)},
    {"boundsOffsetX", PJ_FIELD(HoleRecord, placement.BoundsOffsetX)},
    {"boundsOffsetY", PJ_FIELD(HoleRecord, placement.BoundsOffsetY)},
    {"drawX", PJ_FIELD(HoleRecord, placement.DrawX)},
    {"drawY", PJ_FIELD(HoleRecord, placement.DrawY)},
    {"fitDrawX", PJ_FIELD(HoleRecord, placement.FitDrawX)},
    {"fitDrawY", PJ_FIELD(HoleRecord, placement.FitDrawY)},
    {"holeCenterX", PJ_FIELD(HoleRecord, holeCenterX)},
    {"holeCenterY", PJ_FIELD(HoleRecord, holeCenterY)},
    {"fitCenterX", PJ_FIELD(HoleRecord, fitCenterX)},
    {"fitCenterY", PJ_FIELD(HoleRecord, fitCenterY)},
    {"magnifyX", PJ_FIELD(HoleRecord, magnifyX), 1e-6L, 1000},
    {"magnifyY", PJ_FIELD(HoleRecord, magnifyY), 1e-6L, 1000},
};

// Read in this order. The text is limited to kLargestCaptionLength characters; the integer ranges
// are checked by Fields::integer, e.g. a textAlpha of 300 is reported as out of range.
const Field<CaptionItem> kCaptionFields[] = {
    {"text", PJ_FIELD(CaptionItem, Text), 0, kLargestCaptionLength},
    {"fontName", PJ_FIELD(CaptionItem, FontName)},
    {"fontSize", PJ_FIELD(CaptionItem, FontSize), 1, kLargestFontSize},
    {"fontStyle", PJ_FIELD(CaptionItem, FontStyle), 0, 3},
    {"bold", PJ_FIELD(CaptionItem, Bold)},
    {"italic", PJ_FIELD(CaptionItem, Italic)},
    {"textColor", PJ_FIELD(CaptionItem, TextColor)},
    {"textAlpha", PJ_FIELD(CaptionItem, TextAlpha), 0, 255},
    {"shadowColor", PJ_FIELD(CaptionItem, ShadowColor)},
    {"shadowAlpha", PJ_FIELD(CaptionItem, ShadowAlpha), 0, 255},
    {"shadowDX", PJ_FIELD(CaptionItem, ShadowDX)},
    {"shadowDY", PJ_FIELD(CaptionItem, ShadowDY)},
    {"x", PJ_FIELD(CaptionItem, CaptionX)},
    {"y", PJ_FIELD(CaptionItem, CaptionY)},
    {"grabX", PJ_FIELD(CaptionItem, GrabX), -kLargestPivot, kLargestPivot},
    {"grabY", PJ_FIELD(CaptionItem, GrabY), -kLargestPivot, kLargestPivot},
    {"previewGrabX", PJ_FIELD(CaptionItem, PreviewGrabX)},
    {"previewGrabY", PJ_FIELD(CaptionItem, PreviewGrabY)},
};

#undef PJ_FIELD

// Eight zero-padded hex digits with alpha in the top byte, e.g. qRgb(255, 0, 0) = 0xFFFF0000 gives
// "#ffff0000", the form colour() reads back.
QString colourText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0'));
}

template <class Record, size_t N>
void writeFields(QJsonObject& o, const Field<Record> (&fields)[N], const Record& record)
{
    // The accessors take a non-const Record&, so the const_cast is needed to call them from a
    // const record.
    Record& r = const_cast<Record&>(record);  // the accessors only read here
    for (const Field<Record>& field : fields) {
        const QString key = QLatin1String(field.key);
        // float goes as a JSON double, long double through ExactNumber, qint32, bool and text as
        // they are, and a colour as "#AARRGGBB".
        std::visit(Overloaded{
                       [&](float& (*at)(Record&)) { o.insert(key, double(at(r))); },
                       [&](long double& (*at)(Record&)) { o.insert(key, ExactNumber(at(r))); },
                       [&](qint32& (*at)(Record&)) { o.insert(key, at(r)); },
                       [&](bool& (*at)(Record&)) { o.insert(key, at(r)); },
                       [&](QString& (*at)(Record&)) { o.insert(key, at(r)); },
                       [&](QRgb& (*at)(Record&)) { o.insert(key, colourText(at(r))); },
                   },
                   field.at);
    }
}

template <class Record, size_t N>
void readFields(Fields& f, const QJsonObject& o, const QString& where, const Field<Record> (&fields)[N],
                Record& r)
{
    // Every field is read even after a failure, so every member gets a value; only the first
    // problem is kept in f.
    for (const Field<Record>& field : fields) {
        const char* key = field.key;
        std::visit(Overloaded{
                       [&](float& (*at)(Record&)) { at(r) = f.single(o, where, key); },
                       [&](long double& (*at)(Record&)) {
                           at(r) = f.number(o, where, key, field.lowest, field.highest);
                       },
                       [&](qint32& (*at)(Record&)) {
                           // The long double bounds are narrowed to qint32 for the integer range
                           // check.
                           at(r) = f.integer(o, where, key, qint32(field.lowest), qint32(field.highest));
                       },
                       [&](bool& (*at)(Record&)) { at(r) = f.boolean(o, where, key); },
                       [&](QString& (*at)(Record&)) {
                           at(r) = f.string(o, where, key);
                           // Only fields given a length bound are checked, and only while nothing
                           // has failed yet; fontName has no bound and is never checked.
                           if (field.highest < kLargestNumber && at(r).size() > field.highest && f.ok())
                               f.fail(Fields::at(where, key),
                                      QStringLiteral("is longer than %1 characters").arg(qint64(field.highest)));
                       },
                       [&](QRgb& (*at)(Record&)) { at(r) = f.colour(o, where, key); },
                   },
                   field.at);
    }
}

// A number kept as text, read the same in every locale. Files written under
// a locale with a decimal comma before numbers were written locale-free
// hold "-25,11..."; they are read as the numbers they meant.
bool numberFromText(const QString& stored, long double& n)
{
    // Empty text, or text longer than 64 bytes, is refused before parsing.
    QByteArray text = stored.toLatin1();
    if (text.isEmpty() || text.size() > 64)
        return false;
    // A comma becomes a point only when it is the only one and there is no point: "-25,5" reads as
    // -25.5, while "1,000.5" keeps its comma and fails.
    if (text.count(',') == 1 && !text.contains('.'))
        text.replace(',', '.');
    const char* first = text.constData();
    const char* last = first + text.size();
    // Skipping a leading plus lets "+3" be accepted.
    if (*first == '+')  // strtold took a leading plus; from_chars does not
        ++first;
    // The general format accepts fixed and scientific notation. Leading spaces and trailing
    // characters are refused, because r.ptr must reach the end.
    const std::from_chars_result r = std::from_chars(first, last, n, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Infinity makes Fields::number report "is out of range" rather than "is not a number",
        // but only when the whole text was consumed.
        n = std::numeric_limits<long double>::infinity();  // refused as out of range by the caller
        return r.ptr == last;
    }
    return r.ec == std::errc() && r.ptr == last;
}

}  // namespace

// Used to show paths in messages with the platform's separators.
QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The placement is copied whole, then its two bitmaps are emptied, so the record holds only values
// that can be written.
HoleRecord RecordOf(const CompositionState& s, int h)
{
    HoleRecord r;
    r.placement = s.Placement[h];
    r.placement.SourcePhoto = Bitmap();
    r.placement.WorkingPhoto = Bitmap();
    r.holeCenterX = s.HoleCenterX[h];
    r.holeCenterY = s.HoleCenterY[h];
    r.fitCenterX = s.FitCenterX[h];
    r.fitCenterY = s.FitCenterY[h];
    r.magnifyX = s.HoleMagnifyX[h];
    r.magnifyY = s.HoleMagnifyY[h];
    r.adjustment = s.HoleAdjustment[h];
    r.matrix = s.HoleColorMatrix[h];
    return r;
}

// The placement is replaced from the record, but the hole keeps its loaded bitmaps, source path
// and working-photo state. They are saved before the assignment and put back after it, because the
// assignment would overwrite them.
void PutRecord(CompositionState& s, int h, const HoleRecord& r)
{
    PhotoPlacement& p = s.Placement[h];
    Bitmap source = std::move(p.SourcePhoto);
    Bitmap working = std::move(p.WorkingPhoto);
    const QString path = p.SourcePath;
    const WorkingPhotoFrame frame = p.WorkingFrame;
    const QPoint origin = p.WorkingOrigin;
    const bool partial = p.WorkingPartial, stale = p.WorkingStale;
    p = r.placement;
    p.SourcePhoto = std::move(source);
    p.WorkingPhoto = std::move(working);
    p.SourcePath = path;
    p.WorkingFrame = frame;
    p.WorkingOrigin = origin;
    p.WorkingPartial = partial;
    p.WorkingStale = stale;
    s.HoleCenterX[h] = r.holeCenterX;
    s.HoleCenterY[h] = r.holeCenterY;
    s.FitCenterX[h] = r.fitCenterX;
    s.FitCenterY[h] = r.fitCenterY;
    s.HoleMagnifyX[h] = r.magnifyX;
    s.HoleMagnifyY[h] = r.magnifyY;
    s.HoleAdjustment[h] = r.adjustment;
    s.HoleColorMatrix[h] = r.matrix;
}

QString Fields::at(const QString& where, const char* key)
{
    // Gives e.g. "hole 2: fitWidth"; fail then appends the complaint.
    return where + QLatin1Char(' ') + QLatin1String(key);
}

void Fields::fail(const QString& where, const QString& what)
{
    // Only the first problem is kept; later calls are ignored.
    if (problem_.isEmpty())
        problem_ = QStringLiteral("%1 %2").arg(where, what);
}

QJsonValue Fields::value(const QJsonObject& o, const QString& where, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // The undefined value is returned, and callers that see it skip their own type complaint, so a
    // missing key gives only "is missing".
    if (v.isUndefined())
        fail(at(where, key), QStringLiteral("is missing"));
    return v;
}

long double Fields::number(const QJsonObject& o, const QString& where, const char* key, long double lowest,
                           long double highest)
{
    // Takes a JSON number, or text parsed by numberFromText; any other type fails. Every failure
    // returns 0.
    const QJsonValue v = value(o, where, key);
    long double n = 0;
    if (v.isDouble()) {
        n = v.toDouble();
    } else if (v.isString()) {
        if (!numberFromText(v.toString(), n)) {
            fail(at(where, key), QStringLiteral("is not a number"));
            return 0;
        }
    } else {
        if (!v.isUndefined())
            fail(at(where, key), QStringLiteral("is not a number"));
        return 0;
    }
    // The finiteness test uses double(n), so a long double beyond double's range also fails.
    // Example: magnifyX 0 is below 1e-6 and gives "hole 1: magnifyX is out of range".
    if (!std::isfinite(double(n)) || n < lowest || n > highest) {
        fail(at(where, key), QStringLiteral("is out of range"));
        return 0;
    }
    return n;
}

float Fields::single(const QJsonObject& o, const QString& where, const char* key)
{
    // Checked only against ±kLargestNumber, then narrowed to float.
    return float(number(o, where, key));
}

qint32 Fields::integer(const QJsonObject& o, const QString& where, const char* key, qint32 lowest, qint32 highest)
{
    const long double n = number(o, where, key, lowest, highest);
    // A fraction such as 2.5 is reported, yet the truncated value 2 is still returned.
    if (n != std::trunc(n))
        fail(at(where, key), QStringLiteral("is not a whole number"));
    return qint32(n);
}

bool Fields::boolean(const QJsonObject& o, const QString& where, const char* key)
{
    const QJsonValue v = value(o, where, key);
    if (!v.isBool() && !v.isUndefined())
        fail(at(where, key), QStringLiteral("is not true or false"));
    // A value of another type gives false after the complaint.
    return v.toBool();
}

QString Fields::string(const QJsonObject& o, const QString& where, const char* key)
{
    const QJsonValue v = value(o, where, key);
    if (!v.isString() && !v.isUndefined())
        fail(at(where, key), QStringLiteral("is not a text"));
    return v.toString();
}

QJsonObject Fields::object(const QJsonObject& o, const QString& where, const char* key)
{
    const QJsonValue v = value(o, where, key);
    if (!v.isObject() && !v.isUndefined())
        fail(at(where, key), QStringLiteral("is not an object"));
    return v.toObject();
}

QJsonArray Fields::array(const QJsonObject& o, const QString& where, const char* key, qsizetype size)
{
    const QJsonValue v = value(o, where, key);
    // A missing list returns empty with just "is missing"; a list of the wrong length counts as
    // wrong, e.g. 24 entries where 25 are needed.
    if (v.isUndefined())
        return {};
    if (!v.isArray() || v.toArray().size() != size) {
        fail(at(where, key), QStringLiteral("is not a list of %1").arg(size));
        return {};
    }
    return v.toArray();
}

QRgb Fields::colour(const QJsonObject& o, const QString& where, const char* key)
{
    const QString text = string(o, where, key);
    bool converted = false;
    const uint value = text.mid(1).toUInt(&converted, 16);
    // The format is checked only while nothing has failed, so a missing or non-text colour is not
    // reported twice. Example: "#80FF0000" gives 0x80FF0000.
    if (ok() && (!text.startsWith(QLatin1Char('#')) || text.size() != 9 || !converted))
        fail(at(where, key), QStringLiteral("is not a colour #AARRGGBB"));
    return QRgb(value);
}

ColorMatrix Fields::matrix(const QJsonObject& o, const QString& where, const char* key)
{
    // Starts as the identity, so a missing list leaves the identity. A bad entry stops the loop,
    // and the entries read before it are kept.
    ColorMatrix m = ColorMatrix::identity();
    const QJsonArray a = array(o, where, key, 25);
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].isDouble() || std::abs(a[i].toDouble()) > double(kLargestNumber)) {
            fail(at(where, key), QStringLiteral("holds a value that is not a number"));
            break;
        }
        m.m[size_t(i)] = float(a[i].toDouble());
    }
    return m;
}

ColorAdjustment Fields::adjustment(const QJsonObject& o, const QString& where, const char* key)
{
    // A missing adjustment is reported once; the three reads from the empty object then give 0
    // without adding a message.
    const QJsonObject a = object(o, where, key);
    const QString here = at(where, key);
    ColorAdjustment result;
    result.Brightness = single(a, here, "brightness");
    result.Contrast = single(a, here, "contrast");
    result.Saturation = single(a, here, "saturation");
    return result;
}

// Floats and doubles go as JSON numbers, which Qt writes in their shortest
// exact form. A long double that a double cannot hold exactly goes as text
// with all its digits, so that nothing is rounded on the way.
QJsonValue ExactNumber(long double v)
{
    const double d = double(v);
    // When the value survives a round trip through double, it is written as an ordinary JSON
    // number.
    if ((long double)d == v)
        return QJsonValue(d);
    // Written the same in every locale: a decimal point, never a comma.
    char text[64];
    // 21 significant digits in the general format fit easily in the 64-byte buffer and are read
    // back by numberFromText.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 21);
    return QJsonValue(QString::fromLatin1(text, r.ptr - text));
}

QJsonArray MatrixArray(const ColorMatrix& m)
{
    QJsonArray a;
    // Each entry of m.m is written in order as a double; Fields::matrix expects 25.
    for (float v : m.m)
        a.append(double(v));
    return a;
}

QJsonObject AdjustmentObject(const ColorAdjustment& a)
{
    // The same three keys that Fields::adjustment reads.
    return QJsonObject{{QStringLiteral("brightness"), double(a.Brightness)},
                       {QStringLiteral("contrast"), double(a.Contrast)},
                       {QStringLiteral("saturation"), double(a.Saturation)}};
}

QJsonObject WriteHole(const HoleRecord& r)
{
    QJsonObject o;
    // The photo value is written as stored in the record: an object, or null for an empty hole.
    o.insert(QStringLiteral("photo"), r.photo);
    writeFields(o, kHoleFields, r);
    o.insert(QStringLiteral("adjustment"), AdjustmentObject(r.adjustment));
    o.insert(QStringLiteral("colorMatrix"), MatrixArray(r.matrix));
    return o;
}

HoleRecord ReadHole(Fields& f, const QJsonObject& o, int h)
{
    // Messages name the hole as e.g. "hole 3:"; the photo is checked before the other fields, so
    // its problem is the one reported first.
    const QString where = QStringLiteral("hole %1:").arg(h);
    HoleRecord r;
    r.photo = f.value(o, where, "photo");
    // An undefined value was already reported as missing by value(), so it is left out here.
    if (!r.photo.isNull() && !r.photo.isObject() && !r.photo.isUndefined())
        f.fail(Fields::at(where, "photo"), QStringLiteral("is neither a photo nor null"));
    if (r.photo.isObject()) {
        // A photo is named by a path or kept in the file, as text.
        const QJsonObject photo = r.photo.toObject();
        const QString here = Fields::at(where, "photo:");
        // A photo object needs a non-empty "path" or an "embedded" text; a "path" key takes
        // precedence when both are present.
        if (photo.contains(QStringLiteral("path"))) {
            if (f.string(photo, here, "path").isEmpty() && f.ok())
                f.fail(Fields::at(here, "path"), QStringLiteral("is empty"));
        } else if (photo.contains(QStringLiteral("embedded"))) {
            f.string(photo, here, "embedded");
        } else {
            f.fail(Fields::at(where, "photo"), QStringLiteral("has neither a path nor an embedded picture"));
        }
    }
    // The table fields, then the adjustment and the colour matrix, are read in the same order
    // WriteHole writes them.
    readFields(f, o, where, kHoleFields, r);
    r.adjustment = f.adjustment(o, where, "adjustment");
    r.matrix = f.matrix(o, where, "colorMatrix");
    return r;
}

QJsonObject WriteCaption(const CaptionItem& c)
{
    QJsonObject o;
    // Only the table fields are written; ReadCaption reads back the same keys.
    writeFields(o, kCaptionFields, c);
    return o;
}

CaptionItem ReadCaption(Fields& f, const QJsonObject& o, int n)
{
    // Captions are named e.g. "caption 1:" in messages.
    const QString where = QStringLiteral("caption %1:").arg(n);
    CaptionItem c;
    readFields(f, o, where, kCaptionFields, c);
    return c;
}

}  // namespace pj::compositionfile
