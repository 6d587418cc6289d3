// Anchor for the compiled-in resource data; qt_add_resources attaches the
// data to this library.
namespace zel {
int ZELResourcesAnchor = 0;
}
