# Writes OUT: a content.xml of about 60 MB of tiny elements, the kind a small
# archive unpacks to. Too large to keep with the sources, it is made when the
# corpus replays.
string(REPEAT "<text:p><text:span>x</text:span></text:p>" 1600000 _body)
get_filename_component(_folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_folder}")
file(WRITE "${OUT}"
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
  "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
  "${_body}</office:text></office:body></office:document-content>")
