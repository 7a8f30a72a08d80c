#pragma once
// The sample photos: cartoon portraits, pets and happy scenes.

#include <QImage>

namespace pj::contentgen {

// Portraits
QImage DrawCurlyRedhead();
QImage DrawBeardedFriend();
QImage DrawGrandma();

// Pets
QImage DrawTabbyCat();
QImage DrawPuppy();

// Scenery
QImage DrawBeach();
QImage DrawBirthdayCake();

}  // namespace pj::contentgen
