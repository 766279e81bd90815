/*
 * Lets an including program call places_lib, with one argument, through the gauss namespace.
 */
namespace gauss {
extern places_lib(a);
}
