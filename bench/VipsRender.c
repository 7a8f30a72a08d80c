/* The render workload done by libvips, the peer scripts/bench-render.sh
 * measures picjester-render against in the same run:
 *
 *   vips-render OUT.jpg TEMPLATE.jpg PHOTO MASK WxH+X+Y [PHOTO MASK WxH+X+Y]...
 *
 * Each photo is shrunk on load to its hole's box (vips_thumbnail, the size
 * forced as ImageMagick's -resize WxH! forces it), given the inverted mask
 * of the box as alpha and composited onto the template at the box; the
 * result is saved as JPEG Q 90. Built by the script with
 * cc VipsRender.c $(pkg-config --cflags --libs vips). */

#include <vips/vips.h>

#include <stdio.h>

static int fail(const char *what)
{
    fprintf(stderr, "vips-render: %s: %s\n", what, vips_error_buffer());
    return 1;
}

int main(int argc, char **argv)
{
    if (VIPS_INIT(argv[0]))
        return fail("start");
    if (argc < 6 || (argc - 3) % 3 != 0) {
        fprintf(stderr, "usage: vips-render OUT.jpg TEMPLATE.jpg PHOTO MASK WxH+X+Y...\n");
        return 2;
    }
    VipsImage *canvas = vips_image_new_from_file(argv[2], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
    if (!canvas)
        return fail(argv[2]);
    for (int i = 3; i + 2 < argc; i += 3) {
        int w, h, x, y;
        if (sscanf(argv[i + 2], "%dx%d+%d+%d", &w, &h, &x, &y) != 4) {
            fprintf(stderr, "vips-render: %s is no WxH+X+Y\n", argv[i + 2]);
            return 2;
        }
        VipsImage *photo, *mask, *box, *grey, *alpha, *layer, *next;
        if (vips_thumbnail(argv[i], &photo, w, "height", h, "size", VIPS_SIZE_FORCE, NULL))
            return fail(argv[i]);
        /* The box may reach past the template's edges (the photo covers
         * the hole); the mask is cut to the part inside and set in a box of
         * the photo's size, the rest of which the composite cuts off. */
        mask = vips_image_new_from_file(argv[i + 1], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
        if (!mask)
            return fail(argv[i + 1]);
        const int left = x > 0 ? x : 0, top = y > 0 ? y : 0;
        const int right = x + w < mask->Xsize ? x + w : mask->Xsize;
        const int bottom = y + h < mask->Ysize ? y + h : mask->Ysize;
        VipsImage *inside;
        if (right <= left || bottom <= top || vips_crop(mask, &inside, left, top, right - left, bottom - top, NULL)
            || vips_embed(inside, &box, left - x, top - y, w, h, NULL) || vips_extract_band(box, &grey, 0, NULL)
            || vips_invert(grey, &alpha, NULL))
            return fail(argv[i + 1]);
        g_object_unref(inside);
        if (vips_bandjoin2(photo, alpha, &layer, NULL)
            || vips_composite2(canvas, layer, &next, VIPS_BLEND_MODE_OVER, "x", x, "y", y, NULL))
            return fail("composite");
        g_object_unref(photo);
        g_object_unref(mask);
        g_object_unref(box);
        g_object_unref(grey);
        g_object_unref(alpha);
        g_object_unref(layer);
        g_object_unref(canvas);
        canvas = next;
    }
    VipsImage *rgb;
    if (vips_extract_band(canvas, &rgb, 0, "n", 3, NULL) || vips_jpegsave(rgb, argv[1], "Q", 90, NULL))
        return fail(argv[1]);
    g_object_unref(rgb);
    g_object_unref(canvas);
    vips_shutdown();
    return 0;
}
