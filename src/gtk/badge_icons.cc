#include "gtk/badge_icons.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

#include "tray/status_badge.h"

namespace tidewick::gtk {
namespace {

// Panels scale the file to their own size; this is large enough for the biggest tray slots and for the number to
// stay readable when scaled down.
constexpr int kIconSize = 64;

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  g_dir_close(dir);
  return names;
}

void removeStale(const std::string& folder, const std::string& shown, const std::string& previous) {
  for (const std::string& name : staleBadgeIcons(folderEntries(folder), shown, previous)) {
    GCharPtr path{g_build_filename(folder.c_str(), name.c_str(), nullptr)};
    g_unlink(path.get());
  }
}

// The drawing at the icon's size: the SVG, or the largest PNG where no SVG loader is installed.
ObjectPtr<GdkPixbuf> loadDrawing(const std::string& iconThemePath) {
  if (iconThemePath.empty()) return nullptr;
  for (const char* relative :
       {"hicolor/scalable/apps/app.tidewick.Tidewick.svg", "hicolor/256x256/apps/app.tidewick.Tidewick.png"}) {
    GCharPtr path{g_build_filename(iconThemePath.c_str(), relative, nullptr)};
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(path.get(), kIconSize, kIconSize, nullptr)) {
      return ObjectPtr<GdkPixbuf>{pixbuf};
    }
  }
  return nullptr;
}

void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, x + radius, y + height - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, x + radius, y + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

// The drawing with the badge in its lower right corner: white bold digits on a red pill, ringed in the drawing's
// own dark blue so it stands apart from the star.
void drawBadge(cairo_t* cr, GdkPixbuf* drawing, const std::string& badge) {
  gdk_cairo_set_source_pixbuf(cr, drawing, 0, 0);
  cairo_paint(cr);

  const double height = kIconSize * 0.5;
  const double ring = kIconSize / 32.0;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
  int textWidth = 0;
  int textHeight = 0;
  // The largest font that fits the pill's height and the icon's width.
  for (double fontSize = height * 0.8; fontSize >= 6; fontSize -= 1) {
    pango_font_description_set_absolute_size(font, fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, badge.c_str(), -1);
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    if (textWidth + height * 0.4 <= kIconSize) break;
  }
  pango_font_description_free(font);
  const double width = std::clamp(textWidth + height * 0.4, height, static_cast<double>(kIconSize));
  const double x = kIconSize - width;
  const double y = kIconSize - height;

  roundedRectangle(cr, x + ring / 2, y + ring / 2, width - ring, height - ring, (height - ring) / 2);
  cairo_set_source_rgb(cr, 0xd9 / 255.0, 0x30 / 255.0, 0x25 / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x1f / 255.0, 0x4e / 255.0, 0x79 / 255.0);
  cairo_set_line_width(cr, ring);
  cairo_stroke(cr);

  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x + (width - textWidth) / 2, y + (height - textHeight) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

}  // namespace

BadgeIcons::BadgeIcons(std::string iconThemePath) : iconThemePath(std::move(iconThemePath)) {
  GCharPtr path{g_build_filename(g_get_user_runtime_dir(), "tidewick", "tray-icons", nullptr)};
  folder = path.get();
  removeStale(folder, "", "");
}

std::string BadgeIcons::iconFor(const std::string& badge) {
  const std::string file = badge.empty() ? std::string() : render(badge);
  shown(file);
  if (file.empty()) return kPlainIconName;
  GCharPtr path{g_build_filename(folder.c_str(), file.c_str(), nullptr)};
  return path.get();
}

void BadgeIcons::shown(const std::string& file) {
  if (file != current) {
    previous = current;
    current = file;
  }
  removeStale(folder, current, previous);
}

// The file name in `folder` of the icon drawn with `badge`, or "" when it could not be made.
std::string BadgeIcons::render(const std::string& badge) {
  if (!drawingLoaded) {
    drawing = loadDrawing(iconThemePath);
    drawingLoaded = true;
  }
  if (!drawing) return "";
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return "";
  const std::string name = badgeIconFileName(badge);
  GCharPtr target{g_build_filename(folder.c_str(), name.c_str(), nullptr)};
  // Written beside and renamed into place, so a panel never reads half a file.
  const std::string partial = std::string(target.get()) + ".tmp";

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
  cairo_t* cr = cairo_create(surface);
  drawBadge(cr, drawing.get(), badge);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, partial.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written || g_rename(partial.c_str(), target.get()) != 0) {
    g_unlink(partial.c_str());
    return "";
  }
  return name;
}

}  // namespace tidewick::gtk
