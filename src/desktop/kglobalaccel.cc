/*
 * Turns a kglobalaccel reply into structs that own their strings and keys, so the result outlives
 * the reply; one type check up front makes the fixed child indexes valid.
 */
#include "desktop/kglobalaccel.h"

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

std::string stringAt(GVariant* tuple, gsize index) {
  const VariantPtr child{g_variant_get_child_value(tuple, index)};
  return g_variant_get_string(child.get(), nullptr);
}

}  // namespace

std::vector<GlobalAccelShortcut> globalAccelShortcuts(GVariant* reply) {
  std::vector<GlobalAccelShortcut> shortcuts;
  // A null reply, as from a failed call, gives an empty list too.
  if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(a(ssssssaiai))"))) return shortcuts;
  const VariantPtr infos{g_variant_get_child_value(reply, 0)};
  const gsize count = g_variant_n_children(infos.get());
  for (gsize i = 0; i < count; ++i) {
    const VariantPtr info{g_variant_get_child_value(infos.get(), i)};
    GlobalAccelShortcut shortcut{
        stringAt(info.get(), 0), stringAt(info.get(), 1), stringAt(info.get(), 2), stringAt(info.get(), 3), {}};
    // Children 4, 5 and 7, the contexts and the default keys, are skipped.
    const VariantPtr keys{g_variant_get_child_value(info.get(), 6)};
    gsize length = 0;
    const auto* values = static_cast<const gint32*>(g_variant_get_fixed_array(keys.get(), &length, sizeof(gint32)));
    // Copied while `keys` still holds the array; an empty one may come as null.
    if (values) shortcut.activeKeys.assign(values, values + length);
    shortcuts.push_back(std::move(shortcut));
  }
  return shortcuts;
}

}  // namespace tidewick::desktop
