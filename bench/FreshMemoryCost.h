#pragma once

// What memory no program has touched yet costs this machine to touch, against
// touching it again. On a virtual machine whose host backs the guest's pages
// only on first touch, and takes back the blocks the guest frees (free page
// reporting), every large allocation of the programs measured (a texture, a
// decoder's picture, feh's too) pays that first touch, which then holds
// several stages of an open: printed, so that a reader can weigh them.
struct FreshMemoryCost {
    double firstMsPerMiB = 0;
    double againMsPerMiB = 0;
};

FreshMemoryCost measureFreshMemoryCost();
