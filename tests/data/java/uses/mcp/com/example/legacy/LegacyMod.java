package com.example.legacy;

import net.minecraft.client.settings.KeyBinding;
import net.minecraft.command.CommandException;
import net.minecraft.entity.player.EntityPlayer;
import net.minecraft.nbt.NBTTagCompound;
import net.minecraft.util.ResourceLocation;
import net.minecraft.util.text.TextComponentString;
import net.minecraft.util.text.TextComponentTranslation;
import net.minecraftforge.fml.common.Mod;
import org.apache.logging.log4j.LogManager;
import org.apache.logging.log4j.Logger;

// A Forge 1.12 mod as its jar holds it: the game's classes by MCP names, its methods by SRG ids.
@Mod(modid = "anvil_legacy"/*注解*/, name = "Legacy Anvils"/*界面*/, version = "1.4.2"/*代码*/)
public class LegacyMod {
    private static final Logger LOGGER = LogManager.getLogger("LegacyAnvils"/*代码*/);
    final KeyBinding repairKey = new KeyBinding("key.anvil_legacy.repair"/*键名*/, 19, "key.categories.anvil_legacy"/*键名*/);
    final ResourceLocation anvilTexture = new ResourceLocation("anvil_legacy"/*注解,资源*/, "textures/gui/anvil.png"/*资源*/);

    public void preInit() {
        LOGGER.info("Anvils heating up"/*日志*/);
        LOGGER.warn("Anvil {} is cracked"/*日志*/, 4);
    }

    void repair(EntityPlayer player, NBTTagCompound tag) throws CommandException {
        if (!tag.func_74764_b("durability"/*代码*/))
            throw new CommandException("commands.anvil_legacy.broken"/*键名*/, player);
        tag.func_74768_a("durability", 100);
        player.func_145747_a(new TextComponentString("Your anvil is as good as new"/*界面*/));
        player.func_145747_a(new TextComponentTranslation("message.anvil_legacy.repaired"/*键名*/, tag.func_74779_i("owner"/*代码*/)));
        player.func_145747_a(new TextComponentString("Repairs: "/*界面*/).func_150258_a("one"/*界面*/));
    }
}
