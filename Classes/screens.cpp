// Anchor so the screens library is never empty while subsystems are still being added.
namespace zv_screens_anchor {
int anchor = 0;
}
