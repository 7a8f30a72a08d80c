/*
 * Holds the fixed lists the generator works through: eleven templates and seven sample photos.
 * Each template names its folder under PhotoTemplates, a picture file and the function that draws
 * its art, and each photo pairs a file name with its drawing function. Both lists are
 * function-local statics, built on the first call and returned by reference after that.
 */
#include "Catalog.h"

#include "Photos.h"
#include "Templates.h"

namespace pj::contentgen {

const std::vector<TemplateEntry>& TemplateCatalog()
{
    static const std::vector<TemplateEntry> catalog = {
        {"MyTemplate", "magazine-cover.jpg", DrawMagazineCover},
        {"Fun", "wanted-poster.jpg", DrawWantedPoster},
        {"MyTemplate", "retro-tv.jpg", DrawRetroTelevision},
        {"Fun", "trading-card.jpg", DrawTradingCard},
        {"Fun", "astronaut.jpg", DrawSpaceHelmet},
        {"Fun", "air-mail.jpg", DrawAirMailStamps},
        {"Frames", "gallery-wall.jpg", DrawGalleryWall},
        {"MyTemplate", "instant-photos.jpg", DrawInstantPhotos},
        {"Frames", "passport.jpg", DrawPassportPage},
        {"Frames", "love-ovals.jpg", DrawLoveOvals},
        {"Frames", "film-strip.jpg", DrawFilmStrip},
    };
    return catalog;
}

const std::vector<PhotoEntry>& PhotoCatalog()
{
    // Photo entries carry no folder; the header places them all in PhotoTemplates/MyPhoto.
    static const std::vector<PhotoEntry> catalog = {
        {"curly-redhead.jpg", DrawCurlyRedhead},
        {"bearded-friend.jpg", DrawBeardedFriend},
        {"grandma.jpg", DrawGrandma},
        {"tabby-cat.jpg", DrawTabbyCat},
        {"puppy.jpg", DrawPuppy},
        {"beach.jpg", DrawBeach},
        {"birthday-cake.jpg", DrawBirthdayCake},
    };
    return catalog;
}

}  // namespace pj::contentgen
