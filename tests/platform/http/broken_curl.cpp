// A stand-in "libcurl.so.4" that exports none of the library's functions:
// what a process finds when the installed HTTP library is not the one it
// was built for.
extern "C" int mtd_broken_curl_marker() { return 0; }
