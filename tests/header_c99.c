/* The public header must compile as C99 and the version query link from C. */
#include <orucv.h>
#include <string.h>

int main(void) {
  const LibraryVersion* v = orucvGetLibVersion();
  RoiSize roi = {1, 1};
  (void)roi;
  return (v && v->versionMajor == 2022 && strcmp(v->nameText, "oruCV AVX2 (w7)") == 0) ? 0 : 1;
}
