CREATE OR REPLACE FUNCTION qvGetTuanduiJzCount(nTuandui_Id integer) RETURNS integer AS $$
BEGIN
  RETURN (SELECT count(RoomNum) FROM LvKeJieZhangJiLu WHERE Tuandui_id = nTuandui_Id);
END;
$$ LANGUAGE plpgsql
go
