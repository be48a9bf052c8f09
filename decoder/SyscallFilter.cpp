#include "SyscallFilter.h"

#include "DecodeProtocol.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the decoder's system call filter knows the calls of x86-64 and AArch64 only"
#endif

constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr std::uint32_t kDeny = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
// clone3 passes its flags in memory, out of the filter's sight: refused as
// unknown, so that the C library falls back to clone, whose flags it sees.
constexpr std::uint32_t kUnknown = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
constexpr std::uint32_t kKill = SECCOMP_RET_KILL_PROCESS;

// Where the filter finds a call's fields; both architectures are little
// endian, so an argument's low half comes first.
constexpr std::uint32_t kNumberAt = offsetof(seccomp_data, nr);
constexpr std::uint32_t kArchitectureAt = offsetof(seccomp_data, arch);
constexpr std::uint32_t lowHalfOf(unsigned argument)
{
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
}
constexpr std::uint32_t highHalfOf(unsigned argument)
{
    return lowHalfOf(argument) + 4;
}

// One test on a call's argument. Arguments the kernel reads as int (ids,
// flags, protections) are judged by their low half, as the kernel does.
struct Condition {
    enum Kind { LowEquals, LowHasNoneOf, LowHasAnyOf, IsZero } kind;
    unsigned argument;
    std::uint32_t value;
};

Condition lowEquals(unsigned argument, std::uint32_t value) { return {Condition::LowEquals, argument, value}; }
Condition lowHasNoneOf(unsigned argument, std::uint32_t bits) { return {Condition::LowHasNoneOf, argument, bits}; }
Condition lowHasAnyOf(unsigned argument, std::uint32_t bits) { return {Condition::LowHasAnyOf, argument, bits}; }
Condition isZero(unsigned argument) { return {Condition::IsZero, argument, 0}; }

// A call allowed when every condition holds; denied otherwise.
struct Rule {
    long number;
    std::vector<Condition> conditions;
    std::uint32_t action = kAllow;
};

class FilterProgram {
public:
    std::vector<sock_filter> code;

    void load(std::uint32_t at) { code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at)); }
    void ret(std::uint32_t action) { code.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
    void jump(std::uint16_t test, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse)
    {
        code.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, value, ifTrue, ifFalse));
    }

    // The conditions in turn, each jumping to the block's final "deny" when
    // it fails, then the rule's action; skipped unless the call matches.
    void block(const Rule &rule)
    {
        FilterProgram inner;
        for (const Condition &condition : rule.conditions)
            inner.condition(condition);
        const std::size_t denyAt = inner.code.size() + 1;
        for (std::size_t i = 0; i < inner.code.size(); ++i) {
            sock_filter &step = inner.code[i];
            const auto toDeny = static_cast<std::uint8_t>(denyAt - i - 1);
            if (step.jt == kFail)
                step.jt = toDeny;
            if (step.jf == kFail)
                step.jf = toDeny;
        }
        inner.ret(rule.action);
        if (!rule.conditions.empty())
            inner.ret(kDeny);
        jump(BPF_JEQ, static_cast<std::uint32_t>(rule.number), 0, static_cast<std::uint8_t>(inner.code.size()));
        code.insert(code.end(), inner.code.begin(), inner.code.end());
    }

private:
    // Marks a condition's failing branch until the block knows where its
    // deny lies; no real jump within a block is that long.
    static constexpr std::uint8_t kFail = 0xff;

    void condition(const Condition &c)
    {
        switch (c.kind) {
        case Condition::LowEquals:
            load(lowHalfOf(c.argument));
            jump(BPF_JEQ, c.value, 0, kFail);
            break;
        case Condition::LowHasNoneOf:
            load(lowHalfOf(c.argument));
            jump(BPF_JSET, c.value, kFail, 0);
            break;
        case Condition::LowHasAnyOf:
            load(lowHalfOf(c.argument));
            jump(BPF_JSET, c.value, 0, kFail);
            break;
        case Condition::IsZero:
            load(lowHalfOf(c.argument));
            jump(BPF_JEQ, 0, 0, kFail);
            load(highHalfOf(c.argument));
            jump(BPF_JEQ, 0, 0, kFail);
            break;
        }
    }
};

std::vector<Rule> decoderRules(pid_t self)
{
    const auto pid = static_cast<std::uint32_t>(self);
    std::vector<Rule> rules = {
        // Memory, never executable: no code is loaded once the filter is in.
        {SYS_brk, {}},
        {SYS_mmap, {lowHasNoneOf(2, PROT_EXEC)}},
        {SYS_mprotect, {lowHasNoneOf(2, PROT_EXEC)}},
        {SYS_munmap, {}},
        {SYS_mremap, {}},
        {SYS_madvise, {}},
        // Descriptors already open: the result file, the standard streams.
        {SYS_read, {}},
        {SYS_write, {}},
        {SYS_readv, {}},
        {SYS_writev, {}},
        {SYS_lseek, {}},
        {SYS_close, {}},
        // The conversion's threads write their rows into the memory file at
        // their own offsets; nothing else is written that way.
        {SYS_pwrite64, {lowEquals(0, kResultDescriptor)}},
        // Time.
        {SYS_clock_gettime, {}},
        {SYS_clock_getres, {}},
        {SYS_clock_nanosleep, {}},
        {SYS_gettimeofday, {}},
        // Threads, which share this filter; never a new process.
        {SYS_clone, {lowHasAnyOf(0, CLONE_THREAD)}},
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
        {SYS_kill, {lowEquals(0, pid)}},
        {SYS_tgkill, {lowEquals(0, pid)}},
        // Limits may be read, of this process, never set.
        {SYS_prlimit64, {lowEquals(0, 0), isZero(2)}},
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

std::vector<sock_filter> decoderFilter(pid_t self)
{
    FilterProgram program;
    program.load(kArchitectureAt);
    program.jump(BPF_JEQ, kArchitecture, 1, 0);
    program.ret(kKill);
    program.load(kNumberAt);
#if defined(__x86_64__)
    // The x32 entry points share this architecture's tag.
    program.jump(BPF_JGE, __X32_SYSCALL_BIT, 0, 1);
    program.ret(kKill);
#endif
    for (const Rule &rule : decoderRules(self))
        program.block(rule);
    program.ret(kDeny);
    return program.code;
}

} // namespace

bool installDecoderSyscallFilter(pid_t self)
{
    std::vector<sock_filter> code = decoderFilter(self);
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}
