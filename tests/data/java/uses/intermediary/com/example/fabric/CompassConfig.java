package com.example.fabric;

import blue.endless.jankson.Comment;
import me.shedaniel.autoconfig.annotation.Config;

// The configuration of the Fabric mod, read by AutoConfig.
@Config(name = "compass_fabric"/*代码,资源*/)
public class CompassConfig {
    @Comment("How often the needle wobbles, in ticks"/*配置*/)
    public int wobbleTicks = 20;

    @Comment("Show the distance to the target"/*配置*/)
    public boolean showDistance = true;
}
