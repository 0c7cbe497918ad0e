#include "model/Names.h"
#include "model/SampData.h"

#include <gtest/gtest.h>

TEST (Records, DefaultInstrument)
{
    const smp::Instrument inst;
    EXPECT_EQ (inst.name, "New Instrument");
    EXPECT_TRUE (inst.zones.empty());
    EXPECT_EQ (inst.poly, 32);
}
