/* Export marking for the Yv engine's public interface.
 *
 * Every function of the library's interface is declared between
 * YV_EXTERN_C_BEGIN and YV_EXTERN_C_END and marked YV_EXPORT; everything
 * else in libyv is hidden. */
#ifndef YVEXPORT_H
#define YVEXPORT_H

#if defined(YV_BUILDING_LIBRARY)
#define YV_EXPORT __attribute__((visibility("default")))
#else
#define YV_EXPORT
#endif

#ifdef __cplusplus
#define YV_EXTERN_C_BEGIN extern "C" {
#define YV_EXTERN_C_END   }
#else
#define YV_EXTERN_C_BEGIN
#define YV_EXTERN_C_END
#endif

#endif
