// An element set with the elements of tests/support/element_text.h's
// twoLineSet (epoch 2024 day 337, a polar orbit of about 12.5 turns a
// day), for tests that need a satellite that moves.
#pragma once

#include <string>

#include "orbit/kep_set.h"

namespace quorvel::testing {

inline orbit::KepSet sampleKepSet(const std::string& name)
{
    orbit::KepSet set;
    set.name = name;
    set.catalogNumber = "07530";
    set.epoch = 24337.46733355;
    set.inclination = 101.9895;
    set.raan = 333.7593;
    set.eccentricity = 0.0012355;
    set.argPerigee = 122.5279;
    set.meanAnomaly = 45.7987;
    set.meanMotion = 12.53683294;
    return set;
}

}  // namespace quorvel::testing
