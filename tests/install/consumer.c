/*
 * Exits zero only when the linked library reports the expected version text.
 */
#include <orucv.h>
#include <string.h>

int main(void) {
  return strcmp(orucvGetLibVersion()->versionText, "2022.0.0 (r0x131e93b0)") != 0;
}
