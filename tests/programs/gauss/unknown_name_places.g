@ Where an unknown name is first called: the cases are in
  unknown_name_places/, run by the check. @
