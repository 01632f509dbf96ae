# sw.js from its template, its cache named after a hash of every file the site serves, so that a
# new build replaces the old copy on the next visit and an unchanged one keeps it.
set(hashes "")
foreach(file index.html chronotap.js chronotap.wasm chronotap.data manifest.webmanifest
             icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 CHRONOTAP_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
