/*
 * Builds a GTK window whose key handler turns each key press into a combination and has
 * chooserAnswer decide what follows. A press in the field goes from onWindowKey to onFieldKey,
 * which waits, lets GTK move the focus, shows a refusal text or calls finish. Finishing hands over
 * the answer and destroys the window; closing the window another way goes straight to its destroy
 * handler, which reports that nothing was chosen. Both routes empty the stored callback before
 * calling it, so one opening gives one answer. A file-wide pointer to the open chooser lets a
 * second request raise it instead of building another.
 */
#include "gtk/hot_key_chooser.h"

#include <string>
#include <utility>

#include "shell/hot_key_setting.h"
#include "text/translation.h"

namespace tidewick::gtk {
namespace {

// Created with new and owned by its own window: the destroy handler deletes it, so nothing else
// may delete it or keep a pointer past that moment.
class HotKeyChooser {
 public:
  HotKeyChooser(GtkWindow* parent, const std::string& current, const std::string& way,
                std::function<std::optional<std::string>(const std::string&)> refuseKey,
                std::function<void(std::optional<std::string>)> chosen)
      : refuse(std::move(refuseKey)), chosen(std::move(chosen)) {
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // TRANSLATORS: the title of the window where the hot key is chosen.
    gtk_window_set_title(window, _("Keyboard Shortcut"));
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    // A missing or hidden parent gives nothing to centre on, so the window then stands alone in
    // the middle of the screen.
    if (parent && gtk_widget_get_visible(GTK_WIDGET(parent))) {
      gtk_window_set_transient_for(window, parent);
      // A Wayland compositor places the window itself: GNOME Shell centres a transient window on its parent only when
      // it is modal, and put this one in the screen's corner otherwise.
      gtk_window_set_modal(window, TRUE);
      // If the parent is destroyed while the chooser is open, the chooser goes too and onDestroy
      // still answers with nothing.
      gtk_window_set_destroy_with_parent(window, TRUE);
      gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
      gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(content), 18);
    gtk_container_add(GTK_CONTAINER(window), content);

    GtkWidget* heading = gtk_label_new(_("Show and hide Tidewick with"));
    gtk_label_set_xalign(GTK_LABEL(heading), 0);
    gtk_box_pack_start(GTK_BOX(content), heading, FALSE, FALSE, 0);

    GtkWidget* shortcut = gtk_shortcut_label_new(current.c_str());
    gtk_shortcut_label_set_disabled_text(GTK_SHORTCUT_LABEL(shortcut), _("No hot key"));
    gtk_widget_set_halign(shortcut, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(content), shortcut, FALSE, FALSE, 0);
    // An empty accelerator is replaced by the spoken text before readAccelerator could see it.
    const std::string currentName = current.empty() ? _("No hot key") : hotKeyLabel(readAccelerator(current));
    // TRANSLATORS: read by screen readers; %s is the hot key, "Alt+Space", or "No hot key".
    atk_object_set_name(gtk_widget_get_accessible(shortcut), fillIn(_("Current hot key: %s"), currentName).c_str());

    GtkWidget* wayLabel = gtk_label_new(way.c_str());
    gtk_label_set_xalign(GTK_LABEL(wayLabel), 0);
    gtk_label_set_line_wrap(GTK_LABEL(wayLabel), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(wayLabel), 40);
    gtk_label_set_selectable(GTK_LABEL(wayLabel), TRUE);  // a line of configuration to copy, on some desktops
    // Must follow the call above, because making a label selectable also makes it focusable; the
    // text can still be selected with the mouse, but Tab passes over it.
    gtk_widget_set_can_focus(wayLabel, FALSE);
    gtk_widget_set_name(wayLabel, "hot-key-way");
    gtk_box_pack_start(GTK_BOX(content), wayLabel, FALSE, FALSE, 0);

    // The field only takes keys: what is typed is never text.
    field = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(field), FALSE);
    gtk_entry_set_placeholder_text(GTK_ENTRY(field), _("Press the new combination"));
    gtk_entry_set_width_chars(GTK_ENTRY(field), 36);
    AtkObject* fieldAccessible = gtk_widget_get_accessible(field);
    atk_object_set_name(fieldAccessible, _("New hot key"));
    atk_object_set_description(fieldAccessible,
                               _("Press the new key combination. Escape cancels, Backspace leaves no hot key."));
    gtk_box_pack_start(GTK_BOX(content), field, FALSE, FALSE, 0);

    GtkWidget* hint = gtk_label_new(_("Escape cancels. Backspace leaves no hot key."));
    gtk_label_set_xalign(GTK_LABEL(hint), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(hint), GTK_STYLE_CLASS_DIM_LABEL);
    gtk_box_pack_start(GTK_BOX(content), hint, FALSE, FALSE, 0);

    refusal = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(refusal), 0);
    gtk_label_set_line_wrap(GTK_LABEL(refusal), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(refusal), 40);
    atk_object_set_role(gtk_widget_get_accessible(refusal), ATK_ROLE_ALERT);
    gtk_box_pack_start(GTK_BOX(content), refusal, FALSE, FALSE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    GtkWidget* cancel = gtk_button_new_with_mnemonic(_("_Cancel"));
    gtk_container_add(GTK_CONTAINER(buttons), cancel);
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);

    g_signal_connect(window, "key-press-event", G_CALLBACK(onWindowKey), this);
    // Cancel only destroys the window; the empty answer comes from onDestroy.
    g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
    gtk_widget_show_all(GTK_WIDGET(window));
    // Keys reach onFieldKey only while the field has the focus, so it starts there and the first
    // press already counts.
    gtk_widget_grab_focus(field);
    gtk_window_present(window);
  }

  GtkWindow* gtkWindow() { return window; }

 private:
  // The answer, once; the window then closes (which deletes this).
  void finish(std::optional<std::string> answer) {
    // The member is emptied before the call, so the destroy below finds no callback and does not
    // answer a second time. While the callback runs, openChooser is still set, so opening a
    // chooser from inside it only raises this one.
    if (auto answered = std::exchange(chosen, nullptr)) answered(std::move(answer));
    // This object is deleted during the call, so neither this method nor its callers may touch a
    // member afterwards.
    gtk_widget_destroy(GTK_WIDGET(window));
  }

  // TRUE swallows the key, FALSE lets GTK go on handling it.
  static gboolean onFieldKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<HotKeyChooser*>(data);
    const ChooserAnswer answer = chooserAnswer(pressedCombination(event));
    switch (answer.step) {
      case ChooserStep::Wait: return TRUE;
      case ChooserStep::MoveFocus: return FALSE;
      case ChooserStep::Cancel: self->finish(std::nullopt); return TRUE;
      // An empty string means "no hot key" and is a real answer, unlike nullopt in the case above,
      // which leaves the key as it was.
      case ChooserStep::Clear: self->finish(std::string()); return TRUE;
      case ChooserStep::Refuse:
        gtk_label_set_text(GTK_LABEL(self->refusal), refusedCombinationText().c_str());
        return TRUE;
      case ChooserStep::Accept:
        // The refusal check is optional: calling an empty std::function would throw, so without
        // one the combination is accepted. A refused key leaves the window open for another try.
        if (const std::optional<std::string> refused = self->refuse ? self->refuse(answer.accelerator) : std::nullopt) {
          gtk_label_set_text(GTK_LABEL(self->refusal), refused->c_str());
          return TRUE;
        }
        self->finish(answer.accelerator);
        return TRUE;
    }
    return TRUE;
  }

  // The field takes every key before the window's mnemonics could (Alt+C would press Cancel); elsewhere Escape
  // closes the window, as in any dialog.
  static gboolean onWindowKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<HotKeyChooser*>(data);
    if (gtk_window_get_focus(GTK_WINDOW(widget)) == self->field) return onFieldKey(self->field, event, data);
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    self->finish(std::nullopt);
    return TRUE;
  }

  static void onDestroy(GtkWidget*, gpointer data);

  // The key as its unshifted keysym ("1" for Shift+1), with the modifiers held.
  static KeyCombination pressedCombination(GdkEventKey* event) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    guint keyval = event->keyval;
    guint base = 0;
    // Translating the hardware key with no modifiers, but in the event's layout group, undoes
    // Shift: on a US layout Shift+1 arrives as "exclam" and becomes "1". If the translation fails,
    // the event's own keysym stays.
    if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0), event->group, &base,
                                            nullptr, nullptr, nullptr) &&
        base != 0) {
      keyval = base;
    }
    // Matters when that keysym was kept: "A" becomes "a", so a letter has one name with or without
    // Shift.
    keyval = gdk_keyval_to_lower(keyval);
    GdkModifierType state = GdkModifierType(event->state);
    // Super may arrive only as a real modifier such as Mod4; this adds the virtual bit that the
    // GDK_SUPER_MASK test below needs.
    gdk_keymap_add_virtual_modifiers(keymap, &state);
    KeyCombination pressed;
    pressed.shift = state & GDK_SHIFT_MASK;
    pressed.control = state & GDK_CONTROL_MASK;
    pressed.alt = state & GDK_MOD1_MASK;
    pressed.super = state & GDK_SUPER_MASK;
    const char* name = gdk_keyval_name(keyval);
    // GDK returns null for a keysym it has no name for, and a std::string must not be built from
    // null.
    pressed.key = name ? name : "";
    return pressed;
  }

  GtkWindow* window;
  GtkWidget* field;
  GtkWidget* refusal;
  std::function<std::optional<std::string>(const std::string&)> refuse;
  // Empty once the answer has been given.
  std::function<void(std::optional<std::string>)> chosen;
};

// The chooser on screen, or null; set by showHotKeyChooser and cleared in onDestroy before the
// object is deleted.
HotKeyChooser* openChooser = nullptr;

// Each way of closing ends here. It is defined below the class because it needs openChooser, which
// in turn needs the class.
void HotKeyChooser::onDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<HotKeyChooser*>(data);
  // Closed without an answer: the key stays.
  if (auto answered = std::exchange(self->chosen, nullptr)) answered(std::nullopt);
  if (openChooser == self) openChooser = nullptr;
  delete self;
}

}  // namespace

void showHotKeyChooser(GtkWindow* parent, const std::string& current, const std::string& way,
                       std::function<std::optional<std::string>(const std::string&)> refusal,
                       std::function<void(std::optional<std::string>)> chosen) {
  // The arguments of this second request are dropped, its callback included, so that callback is
  // not run.
  if (openChooser) {
    gtk_window_present(openChooser->gtkWindow());
    return;
  }
  openChooser = new HotKeyChooser(parent, current, way, std::move(refusal), std::move(chosen));
}

}  // namespace tidewick::gtk
