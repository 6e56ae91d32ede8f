// ordinary_user.h -- runs a test's assertions as a user that permissions
// bind, even when the tests run as root (as they do in CI).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` (which holds assertions) in a child process that is not root,
// so that file permissions bind: root reads and writes past them.  As root the child gives up root for nobody (65534) first.
// The child's failures are printed there and fail the test here.
template <class Body>
inline void AsAnOrdinaryUser(Body body)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "cannot fork";
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::printf("could not give up root for nobody (65534)\n");
            std::fflush(stdout);
            ::_exit(2);
        }
        const bool failedBefore = ::testing::Test::HasFailure();
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() && !failedBefore ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 2 ? "the child could not give up root"
                                                                   : "the child's assertions failed (above)");
}
