// DevIL's PNG decoder loses its array of row pointers (8 bytes a row) when
// libpng gives up on a damaged file part way through; nothing outside DevIL
// can free it. The truncated-file tests provoke exactly that, so a build with
// the leak checker is told about this one leak and still reports any other.
// DevIL is built without frame pointers: only the slow unwinder sees which
// of its functions made an allocation.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:readpng_get_image\n";
}
