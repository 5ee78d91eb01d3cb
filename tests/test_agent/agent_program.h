#pragma once
// The built program started with its test agent, for tests that drive it through the agent.
#include "program/program_process.h"
#include "test_agent/agent_script.h"

namespace tessarine::test {

// Starts program with "--cat" before the arguments and returns once the agent listens; fails
// the test when the program ended first.
inline void startProgramWithAgent(ProgramProcess& program, const QStringList& arguments) {
    program.start(QStringList{QStringLiteral("--cat")} + arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AgentScript::agentListens() || !program.running(); },
                                AgentScript::kPatienceMs));
    ASSERT_TRUE(program.running()) << program.errors().toStdString();
}

} // namespace tessarine::test
