// The platform library is assembled from its stand-in folders; this unit keeps it
// a valid archive while a configuration has none of them.
namespace orvane_platform_detail
{
int LibraryAnchor = 0;
}
