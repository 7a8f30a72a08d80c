#pragma once
// The fields of a composition file, shared by its reader and its writer: one
// table per kind of record (a hole, a caption) names each field's key, its
// type and its range once, so that what is written is what is read.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace pj::compositionfile {

// Anything larger in a placement is not a photo on a canvas but a damaged or
// hand-made file; it would ask for bitmaps no machine can hold.
inline constexpr long double kLargestNumber = 1e7L;
inline constexpr int kLargestFontSize = 2000;

QString ShownPath(const QString& path);

// Every placement value of one hole as the file holds it; put into the state
// before and again after the canvas is drawn, since drawing refreshes some
// of them from the others.
struct HoleRecord {
    PhotoPlacement placement;  // the bitmaps stay empty
    float holeCenterX = 0, holeCenterY = 0, fitCenterX = 0, fitCenterY = 0;
    long double magnifyX = 1, magnifyY = 1;
    ColorAdjustment adjustment;
    ColorMatrix matrix = ColorMatrix::identity();
    QJsonValue photo;  // {"path": ...}, {"embedded": ...} or null
};

// A hole's values out of the state (its photo value is the caller's), and
// back in; putting a record back keeps the hole's bitmaps and photo path.
HoleRecord RecordOf(const CompositionState& state, int hole);
void PutRecord(CompositionState& state, int hole, const HoleRecord& record);

// Reads typed values out of the JSON and keeps the first thing that was
// wrong, named by where it was found.
class Fields {
public:
    bool ok() const { return problem_.isEmpty(); }
    const QString& problem() const { return problem_; }
    static QString at(const QString& where, const char* key);
    void fail(const QString& where, const QString& what);

    QJsonValue value(const QJsonObject& o, const QString& where, const char* key);
    long double number(const QJsonObject& o, const QString& where, const char* key,
                       long double lowest = -kLargestNumber, long double highest = kLargestNumber);
    float single(const QJsonObject& o, const QString& where, const char* key);
    qint32 integer(const QJsonObject& o, const QString& where, const char* key, qint32 lowest, qint32 highest);
    bool boolean(const QJsonObject& o, const QString& where, const char* key);
    QString string(const QJsonObject& o, const QString& where, const char* key);
    QJsonObject object(const QJsonObject& o, const QString& where, const char* key);
    QJsonArray array(const QJsonObject& o, const QString& where, const char* key, qsizetype size);
    QRgb colour(const QJsonObject& o, const QString& where, const char* key);
    ColorMatrix matrix(const QJsonObject& o, const QString& where, const char* key);
    ColorAdjustment adjustment(const QJsonObject& o, const QString& where, const char* key);

private:
    QString problem_;
};

// Written as the reader's Fields read them back.
QJsonValue ExactNumber(long double v);
QJsonArray MatrixArray(const ColorMatrix& m);
QJsonObject AdjustmentObject(const ColorAdjustment& a);

QJsonObject WriteHole(const HoleRecord& record);
// Hole h's record; the photo value is only checked for its shape.
HoleRecord ReadHole(Fields& f, const QJsonObject& o, int hole);

QJsonObject WriteCaption(const CaptionItem& caption);
CaptionItem ReadCaption(Fields& f, const QJsonObject& o, int caption);

}  // namespace pj::compositionfile
