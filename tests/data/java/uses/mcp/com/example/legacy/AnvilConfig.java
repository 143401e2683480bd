package com.example.legacy;

import net.minecraftforge.common.config.Config;

// A 1.12 annotated configuration.
@Config(modid = "anvil_legacy")
public class AnvilConfig {
    @Config.Comment("Levels a full repair costs"/*配置*/)
    @Config.Name("Repair cost"/*代码*/)
    public static int repairCost = 5;

    @Config.Comment({"Whether anvils break"/*配置*/, "when a repair fails"/*配置*/})
    public static boolean fragile = true;
}
