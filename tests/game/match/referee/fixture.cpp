/*
 * Null definitions of the fixture's static content pointers, filled by suite set-up.
 */
#include "referee_fixture.h"

namespace kx::test {
AssetDatabase* RefereeTest::db = nullptr;
LoadReport* RefereeTest::report = nullptr;
}  // namespace kx::test
