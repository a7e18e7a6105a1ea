# Writes sw.js into SITE_DIR from TEMPLATE: the files to keep (KEPT_FILES, separated by |) and a
# cache name made of VERSION and a digest of those files' contents.
string(REPLACE "|" ";" files "${KEPT_FILES}")
set(hashes "")
set(KEPT_URLS "\"./\"")
foreach(file IN LISTS files)
    file(SHA256 "${SITE_DIR}/${file}" hash)
    string(APPEND hashes "${file} ${hash}\n")
    string(APPEND KEPT_URLS ", \"${file}\"")
endforeach()
string(SHA256 digest "${hashes}")
string(SUBSTRING "${digest}" 0 12 DIGEST)
configure_file("${TEMPLATE}" "${SITE_DIR}/sw.js" @ONLY)
