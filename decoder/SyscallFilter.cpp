#include "SyscallFilter.h"

#include "DecodeProtocol.h"

#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const std::uint32_t kAllow = SCMP_ACT_ALLOW;
const std::uint32_t kDeny = SCMP_ACT_ERRNO(EPERM);
// clone3 passes its flags in memory, out of the filter's sight: refused as
// unknown, so that the C library falls back to clone, whose flags it sees.
const std::uint32_t kUnknown = SCMP_ACT_ERRNO(ENOSYS);
// A call through another architecture's entry points, x32's included.
const std::uint32_t kKill = SCMP_ACT_KILL_PROCESS;

// Tests on a call's arguments, compared whole: an argument the kernel reads
// as int must also carry nothing in its upper half, as the C library passes
// it.
scmp_arg_cmp equals(unsigned argument, std::uint64_t value) { return {argument, SCMP_CMP_EQ, value, 0}; }
scmp_arg_cmp atLeast(unsigned argument, std::uint64_t value) { return {argument, SCMP_CMP_GE, value, 0}; }
scmp_arg_cmp hasNoneOf(unsigned argument, std::uint64_t bits) { return {argument, SCMP_CMP_MASKED_EQ, bits, 0}; }
scmp_arg_cmp hasAllOf(unsigned argument, std::uint64_t bits) { return {argument, SCMP_CMP_MASKED_EQ, bits, bits}; }

// A call allowed when every condition holds; denied otherwise.
struct Rule {
    int number;
    std::vector<scmp_arg_cmp> conditions;
    std::uint32_t action = kAllow;
};

std::vector<Rule> decoderRules(pid_t self)
{
    const auto pid = static_cast<std::uint64_t>(self);
    std::vector<Rule> rules = {
        // Memory, never executable: no code is loaded once the filter is in.
        {SYS_brk, {}},
        {SYS_mmap, {hasNoneOf(2, PROT_EXEC)}},
        {SYS_mprotect, {hasNoneOf(2, PROT_EXEC)}},
        {SYS_munmap, {}},
        {SYS_mremap, {}},
        {SYS_madvise, {}},
        // Descriptors already open. Writes go to standard error, which the
        // viewer drains and logs, and to descriptors of the decoder's own
        // making (a thread's wake-up counter, say, which may well take the
        // number the request had); never to standard output, and to the
        // result only at an offset, below. Rules for one call hold if any does.
        {SYS_read, {}},
        {SYS_readv, {}},
        {SYS_write, {equals(0, STDIN_FILENO)}},
        {SYS_write, {equals(0, STDERR_FILENO)}},
        {SYS_write, {atLeast(0, kResultDescriptor + 1)}},
        {SYS_writev, {equals(0, STDIN_FILENO)}},
        {SYS_writev, {equals(0, STDERR_FILENO)}},
        {SYS_writev, {atLeast(0, kResultDescriptor + 1)}},
        {SYS_lseek, {}},
        {SYS_close, {}},
        // The conversion's threads write their rows into the memory file at
        // their own offsets; nothing else is written that way.
        {SYS_pwrite64, {equals(0, kResultDescriptor)}},
        // Time.
        {SYS_clock_gettime, {}},
        {SYS_clock_getres, {}},
        {SYS_clock_nanosleep, {}},
        {SYS_gettimeofday, {}},
        // Threads, which share this filter; never a new process.
        {SYS_clone, {hasAllOf(0, CLONE_THREAD)}},
        {SYS_clone3, {}, kUnknown},
        {SYS_futex, {}},
        {SYS_set_robust_list, {}},
        {SYS_rseq, {}},
        {SYS_sched_yield, {}},
        {SYS_gettid, {}},
        {SYS_getpid, {}},
        // Which processors a thread may run on: how the C library describes
        // a thread's attributes and how libraries size their thread pools.
        {SYS_sched_getaffinity, {}},
        // A thread may give its own turn away to any other work, never more.
        {SYS_sched_setscheduler, {equals(0, 0), equals(1, SCHED_IDLE)}},
        // The wake-up descriptor of the event loop each of Qt's worker threads
        // sets up (its image conversions run on a thread pool): a counter
        // connected to nothing.
        {SYS_eventfd2, {}},
        // Signals: handlers, masks, and signals to this process only, which
        // is how abort() and raise() end it.
        {SYS_rt_sigaction, {}},
        {SYS_rt_sigprocmask, {}},
        {SYS_rt_sigreturn, {}},
        {SYS_sigaltstack, {}},
        {SYS_kill, {equals(0, pid)}},
        {SYS_tgkill, {equals(0, pid)}},
        // Limits may be read, of this process, never set.
        {SYS_prlimit64, {equals(0, 0), equals(2, 0)}},
        {SYS_getrandom, {}},
        {SYS_restart_syscall, {}},
        {SYS_exit, {}},
        {SYS_exit_group, {}},
    };
#ifdef CORVANE_SANITIZER_RUNTIME
    // The sanitizer runtimes test whether memory can be read (to check an
    // object's dynamic type, say) by writing it into a pipe of their own. A
    // pipe connects only its own two ends.
    rules.push_back({SYS_pipe2, {}});
#ifdef SYS_pipe
    rules.push_back({SYS_pipe, {}});
#endif
#endif
#ifdef SYS_getrlimit
    rules.push_back({SYS_getrlimit, {}});
#endif
#ifdef SYS_nanosleep
    rules.push_back({SYS_nanosleep, {}});
#endif
#ifdef SYS_time
    rules.push_back({SYS_time, {}});
#endif
    return rules;
}

using FilterContext = std::unique_ptr<void, decltype(&seccomp_release)>;

} // namespace

bool installDecoderSyscallFilter(pid_t self)
{
    const FilterContext filter(seccomp_init(kDeny), &seccomp_release);
    if (!filter)
        return false;
    // The kernel insists on no new privileges for an unprivileged filter;
    // every thread gets the filter at once, those already running included.
    if (seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, kKill) != 0
        || seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_NNP, 1) != 0
        || seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        return false;
    for (const Rule &rule : decoderRules(self)) {
        if (seccomp_rule_add_array(filter.get(), rule.action, rule.number, static_cast<unsigned>(rule.conditions.size()),
                                   rule.conditions.data())
            != 0)
            return false;
    }
    return seccomp_load(filter.get()) == 0;
}
