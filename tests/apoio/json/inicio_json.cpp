// The JSON layer registered once for every test of an executable that links
// this object, as the program does at start-up.
#include "orm/json/jsonbr.h"

#include <gtest/gtest.h>

namespace {
class TInicioJson : public ::testing::Environment {
public:
    void SetUp() override { IniciaCamadaJson(); }
};
[[maybe_unused]] ::testing::Environment* const inicio = ::testing::AddGlobalTestEnvironment(new TInicioJson);
}  // namespace
