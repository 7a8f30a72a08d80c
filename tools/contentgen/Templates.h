#pragma once
// The template scenes. Each returns the finished picture and hole masks.

#include "Scene.h"

namespace pj::contentgen {

// Fun
TemplateArt DrawMagazineCover();
TemplateArt DrawWantedPoster();
TemplateArt DrawRetroTelevision();
TemplateArt DrawTradingCard();
TemplateArt DrawSpaceHelmet();
TemplateArt DrawAirMailStamps();

// Frames
TemplateArt DrawGalleryWall();
TemplateArt DrawInstantPhotos();
TemplateArt DrawPassportPage();
TemplateArt DrawLoveOvals();
TemplateArt DrawFilmStrip();

}  // namespace pj::contentgen
