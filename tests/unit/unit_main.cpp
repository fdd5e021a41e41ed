// Runs the unit tests in the C library's default locale ("C"); the tests that
// must also hold under the users' regional settings switch to them
// themselves. Afterwards the log gets one line per numeric locale the tests of
// this run were under, as the C library reported it.
#include <gtest/gtest.h>

#include <iostream>

#include "NumericLocale.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    brv::test::NumericLocalesUsed().insert(brv::test::DescribeNumericLocale());
    const int result = RUN_ALL_TESTS();
    if (!GTEST_FLAG_GET(list_tests))
        for (const std::string& locale : brv::test::NumericLocalesUsed()) std::cout << "unit_tests: numeric locale: " << locale << '\n';
    return result;
}
